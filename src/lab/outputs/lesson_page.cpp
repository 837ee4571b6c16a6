#include "lab/outputs/lesson_page.h"

#include "lab/formats/deflate.h"
#include "lab/outputs/lesson_data.h"
#include "lab/outputs/web_assets.h"
#include "lab/run/user_routine.h"

namespace ravelbox::lab {

namespace {

// The plot inline: HTML knows an svg element without its namespace.
std::string inline_svg(std::string svg) {
    const std::string ns = " xmlns=\"http://www.w3.org/2000/svg\"";
    const std::size_t at = svg.find(ns);
    if (at != std::string::npos) svg.erase(at, ns.size());
    return svg;
}

// compare's table and the growth plot under titles for a reader, each with
// the lab command that makes the same in small type.
std::string figures_html(const lesson_request& r) {
    return "<section id=\"figures\">\n<h2 id=\"compare-title\">How they compare</h2>\n"
           "<p class=\"made-by\">The same table as <code>ravelbox-lab compare</code> writes for "
           "these routines on this page.</p>\n"
           // Focusable, so that the keys can scroll a table wider than the window.
           "<pre class=\"compare\" tabindex=\"0\" role=\"region\" "
           "aria-labelledby=\"compare-title\">" +
           html_text(r.table) +
           "</pre>\n<h2>How they grow</h2>\n<p class=\"made-by\">The same plot as "
           "<code>ravelbox-lab growth --plot FILE.svg</code> draws for these routines on this "
           "page.</p>\n<div class=\"plot\">\n" +
           inline_svg(r.plot) + "</div>\n</section>\n";
}

}  // namespace

std::string html_text(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

namespace {

// The page's WebAssembly, which makes its runs again on a page of the
// learner's own (web/own_page.js builds its form), deflated as the runs'
// logs are, after the page's data; or, where a run is a routine file, the
// one sentence why not, where the form would stand. Neither where the lab
// was built without it.
struct own_page_parts {
    std::string absent;  // before the figures
    std::string module;  // after the data
};

own_page_parts own_page_html(const lesson_request& r) {
    const std::string_view module = own_page_module();
    if (module.empty()) return {};
    for (const held_run& run : r.runs)
        if (routine_file_of(run.row()) != nullptr)
            return {
                "<section id=\"own-page\">\n<h2>Your own page</h2>\n<p id=\"own-page-absent\">"
                "The runs of this page cannot be made again here: a routine file runs in the "
                "lab alone. Give the lab <code>--file</code> or <code>--shape</code> for "
                "another page.</p>\n</section>\n",
                ""};
    return {"", "<script type=\"application/octet-stream\" id=\"remake-code\" data-bytes=\"" +
                    std::to_string(module.size()) + "\">" + base64(deflate_raw(module)) +
                    "</script>\n"};
}

}  // namespace

std::string lesson_html(const lesson_request& r) {
    const std::string title = lesson_title(r);
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
        html_text(title) + "</title>\n<style>\n";
    html += web_player_style();
    html += "</style>\n</head>\n<body>\n<h1>" + html_text(title) +
            "</h1>\n<main id=\"player\"><p>This page plays the run with "
            "JavaScript.</p></main>\n";
    const own_page_parts own_page = own_page_html(r);
    html += own_page.absent + figures_html(r) +
            "<script type=\"application/json\" id=\"lesson-data\">" + lesson_json(r) +
            "</script>\n" + own_page.module + "<script>\n";
    html += web_player_script();
    html += "</script>\n</body>\n</html>\n";
    return html;
}

}  // namespace ravelbox::lab
