/*
 * Asks for a name until a file of that name opens or the line is empty. The name stays in the
 * caller's buffer, which must hold file_name_size bytes; a failed try puts its message on row 23
 * and asks again.
 */
#include "ui/file_prompt.h"

#include <cstdio>

#include "pc/services/console.h"
#include "pc/services/files.h"
#include "pc/services/screen_lib.h"
#include "ui/status_line.h"
#include "ui/text_screen.h"

namespace ravelbox {

namespace {
constexpr std::int16_t prompt_row = 2;
constexpr std::int16_t input_column = 34;
constexpr char input_area_blanks[] = "                                            ";  // 44
static_assert(sizeof input_area_blanks == 45);
}  // namespace

std::int16_t prompt_file_name(char* file_name) {
    put_text("Enter filename or pathname of input file; ENTER sans filename = random input.", 23, 0,
             0x07);
    set_cursor_visible(cursor_mode::shown);
    for (;;) {
        put_text(input_area_blanks, prompt_row, input_column, 0x00);
        // Six characters from column 28 end just before input_column, 34.
        put_text("name: ", prompt_row, 28, 0x17);
        text_position at = get_text_position();
        write_text(" ");
        set_text_position(at.row, at.column);

        // The echo keeps the prompt's light gray on blue, so the name can be read
        // as it is typed.
        read_line(file_name, file_name_size);
        if (file_name[0] == '\0') return 0;

        // Opened only to see that it can be: the handle is closed at once and the caller gets just
        // the name.
        int handle = open_file(file_name);
        if (handle >= 0) {
            close_file(handle);
            return 1;
        }

        // A 79-character name makes 127 characters, which fit with the zero.
        char message[160];
        std::snprintf(message, sizeof message, "Can't open %s.  Reenter name, or ENTER to cancel. ",
                      file_name);
        clear_row(23, 0);
        put_text(fit_to_width(message), 23, 0, 0x17);
    }
}

}  // namespace ravelbox
