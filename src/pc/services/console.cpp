#include "pc/services/console.h"

#include "pc/devices/display_doorbell.h"
#include "pc/devices/machine.h"
#include "pc/devices/video.h"
#include "pc/services/screen_lib.h"
#include "pc/services/services.h"

namespace ravelbox {

namespace {
// Second half of an extended key, read by the next read_key.
inline constexpr auto& pending_scan = services.pending_scan;
}  // namespace

int read_key() {
    if (pending_scan >= 0) {
        int scan_code = pending_scan;
        pending_scan = -1;
        return scan_code;
    }
    doorbell.program_waits();  // what the program drew is complete: the display shows it
    key_word key = pc().wait_key();
    int ascii = key & 0xFF;
    if (ascii == 0) pending_scan = key >> 8;
    return ascii;
}

void wait_any_key() {
    if (read_key() == 0) read_key();
}

void discard_typed_keys() {
    pending_scan = -1;
    pc().discard_keys();
}

void read_line(char* buf, std::size_t size) {
    if (size == 0) return;
    std::size_t length = 0;
    buf[0] = '\0';
    for (;;) {
        int c = read_key();
        if (c == 0) {  // extended keys do not edit a DOS line
            read_key();
            ring_bell();
        } else if (c == '\r' || c == '\n') {
            buf[length] = '\0';
            return;
        } else if (c == '\b') {
            if (length == 0) {
                ring_bell();
                continue;
            }
            --length;
            buf[length] = '\0';
            // One cell back, to the end of the row above when the echo had
            // wrapped to a new row.
            text_position pos = get_text_position();
            if (pos.column > 1) {
                --pos.column;
            } else {
                --pos.row;
                pos.column = screen_columns;
            }
            set_text_position(pos.row, pos.column);
            write_text(" ");
            set_text_position(pos.row, pos.column);
        } else if (c < 0x20 || c == 0x7F || length + 1 >= size) {
            ring_bell();
        } else {
            buf[length++] = static_cast<char>(c);
            buf[length] = '\0';
            const char echo[2] = {static_cast<char>(c), '\0'};
            write_text(echo);
        }
    }
}

void ring_bell() {
    pc().ring_bell();
}

void write_message(std::string_view text) {
    pc().write_message(text);
}

}  // namespace ravelbox
