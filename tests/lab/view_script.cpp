// A test's driver of the watch's model, with no terminal: the lab's watch
// arguments, then one key a line on standard input, as the browser names it
// ("Space" for " "), or "advance MS" for playing time. After the start and
// after each line it prints the view's state as one JSON line, which the
// page's player must give too (web/test/view_script.test.js).
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "lab/command_line.h"
#include "lab/formats/json_text.h"
#include "lab/view/watch_model.h"

namespace ravelbox::lab {
namespace {

// FNV-1a: the page in a few characters.
std::uint32_t page_hash(const page_image& page) {
    std::uint32_t h = 2166136261u;
    for (std::uint8_t b : page) h = (h ^ b) * 16777619u;
    return h;
}

std::string state_line(const watch_model& model) {
    std::string json = "{\"tick\":" + std::to_string(model.clock().tick) +
                       ",\"sub\":" + std::to_string(model.clock().sub) +
                       ",\"status\":" + json_string(model.status_text()) +
                       ",\"position\":" + json_string(model.position_text()) + ",\"panels\":[";
    for (int k = 0; k < model.panels(); ++k) {
        run_state state;
        model.run(k).state_at(model.position(k), state);
        json += k == 0 ? "{" : ",{";
        json += "\"done\":" + std::to_string(model.position(k)) +
                ",\"page\":" + std::to_string(page_hash(state.page)) +
                ",\"counts\":" + json_string(model.counts_text(k, state)) +
                ",\"result\":" + json_string(model.result_text(k, state)) +
                ",\"time\":" + json_string(clock_text(model.time_ms(k))) +
                ",\"words\":" + json_string(model.words(k, state)) + ",\"marks\":[";
        const std::vector<cell_mark> marks = marks_of(state.marks);
        for (std::size_t i = 0; i < marks.size(); ++i)
            json += (i == 0 ? "[" : ",[") + std::to_string(marks[i].cell) +
                    (marks[i].kind == mark_kind::compared ? ",\"compared\"]" : ",\"stored\"]");
        json += "],\"predict_marks\":[";
        const std::vector<predict_cell_mark> guesses = model.predict_marks(k);
        for (std::size_t i = 0; i < guesses.size(); ++i)
            json += (i == 0 ? "[" : ",[") + std::to_string(guesses[i].cell) + "," +
                    json_string(predict_colours[static_cast<int>(guesses[i].mark)].name) + "]";
        json += "]}";
    }
    json += "],\"predict\":" + json_string(model.predicting().on ? model.predict_line() : "");
    return json + "}";
}

const watch_key_row* key_of(const std::string& name) {
    const std::string key = name == "Space" ? " " : name;
    for (const watch_key_row& k : watch_keys)
        if (k.browser_key != nullptr && key == k.browser_key) return &k;
    return nullptr;
}

int run(int argc, char** argv) {
    std::vector<const char*> args{"view_script", "watch"};
    args.insert(args.end(), argv + 1, argv + argc);
    lab_options o;
    const std::string wrong = parse_arguments(static_cast<int>(args.size()), args.data(), o);
    page_image page;
    if (!wrong.empty() || !load_page(o.choice, o.count, page)) {
        std::fprintf(stderr, "view_script: %s\n", wrong.empty() ? "no page" : wrong.c_str());
        return 2;
    }
    watch_model model({o.routines, o.choice, o.pace, o.slow, o.count}, page);
    // The page waits for Space; the watch plays at once.
    if (model.playing()) model.act(watch_action::play_pause);
    std::printf("%s\n", state_line(model).c_str());
    for (std::string line; std::getline(std::cin, line);) {
        if (line.rfind("advance ", 0) == 0) {
            model.advance_ms(std::stod(line.substr(8)));
        } else if (const watch_key_row* k = key_of(line)) {
            model.act(k->action);
        } else {
            std::fprintf(stderr, "view_script: no key \"%s\"\n", line.c_str());
            return 2;
        }
        std::printf("%s\n", state_line(model).c_str());
    }
    return 0;
}

}  // namespace
}  // namespace ravelbox::lab

int main(int argc, char** argv) {
    return ravelbox::lab::run(argc, argv);
}
