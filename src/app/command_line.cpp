/*
 * Compares the first argument with three spellings and, on a match, prints the matching text and
 * ends the program with code 0. Any other first argument, or none, sends control back to the
 * caller, which goes on to start the program. Later arguments are not looked at, so --help in
 * second place is not answered.
 */
#include "app/command_line.h"

#include <cstring>

#include "pc/devices/machine.h"
#include "pc/services/console.h"
#include "pc/version.h"

namespace ravelbox {

const char usage_text[] =
    "Usage: ravelbox [--help | --version | ANY-ARGUMENT]\n"
    "Fourteen sort routines sort a screen of text in place, on an 80x25 colour\n"
    "text screen drawn in the terminal. With no argument the title plays first;\n"
    "with any other argument the menus come at once.\n"
    "\n"
    "Keys:\n"
    "  Up, Down    move the highlight in a menu\n"
    "  Enter       pick the highlighted item; EXIT ends the program\n"
    "  any key     at \": ENTER to start\" starts the sort; at \"; ENTER to\n"
    "              continue\" goes back to the menus\n"
    "  Ctrl-C      Ctrl-Break: stops a sort run (and a file being read); so does\n"
    "              the terminal's interrupt character (stty intr)\n"
    "  Ctrl-Z      or the terminal's suspend character (stty susp): suspends the\n"
    "              program as a job; fg brings it back\n"
    "\n"
    "Exit status:\n"
    "  0      EXIT was chosen, or --help or --version\n"
    "  1      \"Requires EGA or VGA display.\": no colour terminal on standard input\n"
    "         and output (TERM unset, dumb, xterm-mono...); or the terminal closed\n"
    "  2      \"Can't set video mode 3.\": the terminal is under 80x25, refuses raw\n"
    "         mode, or a thread, a descriptor or memory was lacking\n"
    "  128+N  ended by signal N, the terminal put back first\n"
    "\n"
    "The manual: man ravelbox (man -l ravelbox.1 in the source tree).\n";

// The three literals are joined at compile time, so RAVELBOX_VERSION has to expand to a string
// literal.
const char version_text[] = "ravelbox " RAVELBOX_VERSION "\n";

void answer_command_line(int argc, char** argv) {
    // With argc below 2 there is no argument to compare: argv[1] would be the closing null
    // pointer, which strcmp must not get.
    if (argc < 2) return;
    const char* first = argv[1];
    if (std::strcmp(first, "--help") == 0 || std::strcmp(first, "-h") == 0)
        write_message(usage_text);
    else if (std::strcmp(first, "--version") == 0)
        write_message(version_text);
    else
        return;
    // Only the two printing branches come here; the else above has already returned.
    end_program(0);
}

}  // namespace ravelbox
