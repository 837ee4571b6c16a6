// The lesson page as the lab writes it: what goes into the HTML is escaped
// where it must be, the data form holds what the run did, and the file names
// no network address.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "lab/formats/json_text.h"
#include "lab/outputs/lesson_page.h"
#include "lab/outputs/web_assets.h"
#include "lab/run/held_run.h"
#include "lab/run/routine_source.h"
#include "lab/view/sound_model.h"

namespace ravelbox::lab {
namespace {

TEST(lesson_page, base64_as_the_standard_has_it) {
    // RFC 4648's own vectors.
    const std::pair<const char*, const char*> cases[] = {
        {"",       ""        },
        {"f",      "Zg=="    },
        {"fo",     "Zm8="    },
        {"foo",    "Zm9v"    },
        {"foob",   "Zm9vYg=="},
        {"fooba",  "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, coded] : cases) EXPECT_EQ(base64(plain), coded) << plain;
    EXPECT_EQ(base64(std::string("\xff\xfe\x00", 3)), "//4A");
}

TEST(lesson_page, html_text_escapes_what_html_would_read_as_markup) {
    EXPECT_EQ(html_text("a<b>&\"c\"'d'"), "a&lt;b&gt;&amp;&quot;c&quot;&#39;d&#39;");
    EXPECT_EQ(html_text("plain µs"), "plain µs");
}

// A page made from a file whose name is markup and a script's end.
lesson_request nasty_request(page_image& page) {
    page.assign(2 * page_cells, 0);
    for (int i = 0; i < page_cells; ++i) {
        page[2 * static_cast<std::size_t>(i)] = static_cast<std::uint8_t>('z' - i % 26);
        page[2 * static_cast<std::size_t>(i) + 1] = page_attribute;
    }
    lesson_request r;
    r.choice.file = "</script><img src=x onerror=alert(1)>.txt";
    r.count = 40;
    r.start = &page;
    r.slow = &slow_motion_table[1];
    r.runs.emplace_back(*find_algorithm("quicksort"), page, r.count);
    r.table = "routine <b> & table";
    r.plot = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\"><text>x</text></svg>\n";
    return r;
}

TEST(lesson_page, a_file_name_never_becomes_markup_or_ends_the_data) {
    page_image page;
    const std::string html = lesson_html(nasty_request(page));
    EXPECT_EQ(html.find("<img"), std::string::npos);
    EXPECT_NE(html.find("&lt;/script&gt;&lt;img"), std::string::npos);
    EXPECT_NE(html.find("\\u003c/script>\\u003cimg"), std::string::npos);
    EXPECT_NE(html.find("routine &lt;b&gt; &amp; table"), std::string::npos);
    // Scripts: the data and the player's, one element each, the page's
    // WebAssembly where the lab has it, and no more.
    const auto scripts_in = [](std::string_view text) {
        std::size_t n = 0;
        for (std::size_t at = text.find("<script"); at != std::string_view::npos;
             at = text.find("<script", at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(scripts_in(html),
              2u + (own_page_module().empty() ? 0u : 1u) + scripts_in(web_player_script()));
    EXPECT_EQ(html.find("://"), std::string::npos);
    EXPECT_NE(html.find("<svg width=\"10\">"), std::string::npos);
}

// The figures under titles for a reader, in order, each with the command
// that makes the same in small type beneath: the table, then the plot.
TEST(lesson_page, the_figures_are_titled_for_a_reader) {
    page_image page;
    const std::string html = lesson_html(nasty_request(page));
    const char* const in_order[] = {
        "<h2 id=\"compare-title\">How they compare</h2>",
        "<p class=\"made-by\">The same table as <code>ravelbox-lab compare</code>",
        "<pre class=\"compare\" tabindex=\"0\" role=\"region\" aria-labelledby=\"compare-title\">"
        "routine &lt;b&gt;",
        "<h2>How they grow</h2>",
        "<p class=\"made-by\">The same plot as <code>ravelbox-lab growth --plot FILE.svg</code>",
        "<svg width=\"10\">",
    };
    std::size_t at = 0;
    for (const char* part : in_order) {
        const std::size_t found = html.find(part, at);
        ASSERT_NE(found, std::string::npos) << part;
        at = found;
    }
    EXPECT_EQ(html.find("<h2>The routines on this page"), std::string::npos);
}

// The view's rules as the page's data: the pace by its name, the marks as
// the watch's attribute bytes, the places and results of the race, and
// only the keys a browser has.
TEST(lesson_page, the_data_carries_the_views_rules) {
    page_image page;
    lesson_request r = nasty_request(page);
    r.runs.emplace_back(*find_algorithm("heapsort"), page, r.count);
    r.runs.emplace_back(*find_algorithm("your sort"), page, r.count);
    // On this page quicksort makes fewer of each than heapsort.
    const run_counts& quick = r.runs[0].final_counts();
    const run_counts& heap = r.runs[1].final_counts();
    ASSERT_LT(quick.events, heap.events);
    ASSERT_LT(quick.comparisons, heap.comparisons);
    ASSERT_LT(quick.checkpoints, heap.checkpoints);
    struct pace_case {
        watch_pace pace;
        const char* name;
        const char* results;
    };
    const pace_case cases[] = {
        {watch_pace::program,     "\"pace\":\"program\"",
         "\"results\":[\"in order, 1st by checkpoints\",\"in order, 2nd by checkpoints\",\"-\"]"},
        {watch_pace::operations,  "\"pace\":\"operations\"",
         "\"results\":[\"in order, 1st by operations\",\"in order, 2nd by operations\",\"-\"]"  },
        {watch_pace::comparisons, "\"pace\":\"comparisons\"",
         "\"results\":[\"in order, 1st by comparisons\",\"in order, 2nd by comparisons\",\"-\"]"},
    };
    for (const pace_case& c : cases) {
        r.pace = c.pace;
        const std::string html = lesson_html(r);
        EXPECT_NE(html.find(c.name), std::string::npos) << c.name;
        EXPECT_NE(html.find("\"marks\":{\"compared\":47,\"stored\":79}"), std::string::npos);
        EXPECT_NE(html.find(c.results), std::string::npos) << c.name;
        EXPECT_NE(html.find("\"places\":[1,2,0]"), std::string::npos);
        EXPECT_NE(html.find("{\"key\":\"ArrowRight\",\"action\":\"checkpoint_on\""),
                  std::string::npos);
        EXPECT_EQ(html.find("\"action\":\"quit\""), std::string::npos);  // the watch's only
    }
    // Predicting's words, colours, moves and keys, as the model has them.
    const std::string html = lesson_html(r);
    EXPECT_NE(html.find("\"predict\":{\"words\":{\"score\":\"{right} of {asked}\""),
              std::string::npos);
    EXPECT_NE(html.find("\"colours\":{\"cursor\":112,\"picked\":95,\"right\":63,\"wrong\":111,"
                        "\"truth\":30}"),
              std::string::npos);
    EXPECT_NE(html.find("\"moves\":[\"store\",\"exchange\",\"exchange_cells\"]"),
              std::string::npos);
    EXPECT_NE(html.find("{\"outside\":\"checkpoint_on\",\"inside\":\"cursor_right\""),
              std::string::npos);
    EXPECT_NE(html.find("{\"key\":\"Enter\",\"action\":\"pick\""), std::string::npos);
}

// The sound's rules as the page's data: the description's, each panel's
// range of keys on the page's cells by its routine's key, and its place.
TEST(lesson_page, the_data_carries_the_sounds_rules_and_each_panels_keys_and_place) {
    page_image page;
    lesson_request r = nasty_request(page);
    r.runs.emplace_back(*find_algorithm("heapsort"), page, r.count);
    r.runs.emplace_back(*find_algorithm("your sort"), page, r.count);
    const std::string html = lesson_html(r);
    EXPECT_NE(html.find("\"sound\":{\"voice\":\"triangle\",\"key\":\"m\",\"low_hz\":120.000000,"
                        "\"high_hz\":1300.000000,"),
              std::string::npos);
    EXPECT_NE(html.find("\"notes_per_second\":16.000000,\"look_ahead\":16.000000"),
              std::string::npos);
    std::string panels = "\"panels\":[";
    const char* const pans[] = {"-0.800000", "0.000000", "0.800000"};
    for (int k = 0; k < 3; ++k) {
        const key_range keys = keys_of_page(r.runs[k].row().key, page, r.count);
        panels += std::string(k == 0 ? "" : ",") + "{\"low\":" + std::to_string(keys.low) +
                  ",\"high\":" + std::to_string(keys.high) + ",\"pan\":" + pans[k] + "}";
    }
    EXPECT_NE(html.find(panels + "]}"), std::string::npos) << panels;
}

// The page carries the held run's own counts and log.
TEST(lesson_page, a_run_carries_the_held_runs_counts_and_log) {
    page_image page;
    const lesson_request r = nasty_request(page);
    const std::string html = lesson_html(r);
    const held_run& run = r.runs.front();
    const run_counts& n = run.final_counts();
    const std::string figures = "\"operations\":" + std::to_string(n.events) +
                                ",\"checkpoints\":" + std::to_string(n.checkpoints) +
                                ",\"comparisons\":" + std::to_string(n.comparisons);
    EXPECT_NE(html.find(figures), std::string::npos) << figures;
    const std::string bytes = "\"bytes\":" + std::to_string(run.log_bytes()) + ",";
    EXPECT_NE(html.find(bytes), std::string::npos) << bytes;
    EXPECT_NE(html.find("\"stack\":" + std::to_string(n.stack)), std::string::npos);
}

// Each routine's source once, whatever the number of its runs; a run names
// its own by number.
TEST(lesson_page, the_data_carries_each_routines_source_once) {
    page_image page;
    lesson_request r = nasty_request(page);
    r.runs.emplace_back(*find_algorithm("heapsort"), page, r.count);
    r.runs.emplace_back(*find_algorithm("quicksort"), page, r.count);
    const std::string html = lesson_html(r);
    const std::string codes = "\"codes\":[{\"file\":\"src/sorts/quicksort.h\",\"text\":" +
                              json_string(source_of(*find_algorithm("quicksort")).text) +
                              "},{\"file\":\"src/sorts/heap_sort.h\",\"text\":";
    // '<' as the data writes it, within a script element.
    std::string safe;
    for (char c : codes) safe += c == '<' ? std::string("\\u003c") : std::string(1, c);
    EXPECT_NE(html.find(safe), std::string::npos);
    EXPECT_EQ(html.find("\"file\":\"src/sorts/quicksort.h\""),
              html.rfind("\"file\":\"src/sorts/quicksort.h\""));
    std::size_t at = 0;
    for (const char* code : {"\"code\":0,", "\"code\":1,", "\"code\":0,"}) {
        at = html.find(code, at);
        ASSERT_NE(at, std::string::npos) << code;
        ++at;
    }
}

}  // namespace
}  // namespace ravelbox::lab
