// A test's driver of the sound's description: the lab's sound arguments
// (without -o), and on standard output every note of the runs, one JSON
// object a line, as sound_notes lists them; the page's player must hear the
// same (web/test/sound.test.js).
#include <cstdio>
#include <string>
#include <vector>

#include "lab/command_line.h"
#include "lab/formats/json_text.h"
#include "lab/view/sound_model.h"

namespace ravelbox::lab {
namespace {

int run(int argc, char** argv) {
    std::vector<const char*> args{"sound_notes", "sound"};
    args.insert(args.end(), argv + 1, argv + argc);
    args.push_back("-o");
    args.push_back("-");
    lab_options o;
    const std::string wrong = parse_arguments(static_cast<int>(args.size()), args.data(), o);
    page_image page;
    if (!wrong.empty() || !load_page(o.choice, o.count, page)) {
        std::fprintf(stderr, "sound_notes: %s\n", wrong.empty() ? "no page" : wrong.c_str());
        return 2;
    }
    std::vector<held_run> runs;
    std::vector<const held_run*> shown;
    runs.reserve(o.routines.size());
    for (const algorithm_row* row : o.routines)
        shown.push_back(&runs.emplace_back(*row, page, o.count));
    for (const sound_note& n : sound_notes(shown, o.pace, *o.slow, o.speed, page, o.count))
        std::printf(
            "{\"panel\":%d,\"operation\":%lld,\"onset_ms\":%.17g,\"key\":%d,\"hz\":%.17g}\n",
            n.panel, n.operation, n.onset_ms, n.key, n.hz);
    return 0;
}

}  // namespace
}  // namespace ravelbox::lab

int main(int argc, char** argv) {
    return ravelbox::lab::run(argc, argv);
}
