// Writes the routines' notes as a document carries them: "markdown", the
// README's table, or "man", the manual's section. tests/docs/check_notes_docs.sh
// holds the documents to it.
#include <cstdio>
#include <string>

#include "lab/outputs/notes_text.h"

int main(int argc, char** argv) {
    const std::string form = argc == 2 ? argv[1] : "";
    if (form != "markdown" && form != "man") {
        std::fprintf(stderr, "usage: notes_table markdown|man\n");
        return 2;
    }
    const std::string text =
        form == "markdown" ? ravelbox::lab::notes_markdown() : ravelbox::lab::notes_man();
    std::fputs(text.c_str(), stdout);
    return 0;
}
