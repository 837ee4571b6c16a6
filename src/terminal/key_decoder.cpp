#include "terminal/key_decoder.h"

#include <algorithm>
#include <array>

#include "pc/cp437.h"

namespace ravelbox {

namespace {

constexpr std::uint8_t esc = 0x1B;
constexpr std::uint8_t bel = 0x07;
constexpr std::uint8_t ctrl_c = 0x03;
constexpr std::uint8_t line_feed = 0x0A;
constexpr int x10_mouse_bytes = 3;  // button, column, row, each a raw byte

key_word ascii_key(std::uint8_t c) {
    return c;
}

// The final byte of CSI or SS3 that names a key by itself.
struct final_key_row {
    char final_byte;
    std::uint8_t scan_code;
};
// clang-format off
constexpr std::array<final_key_row, 10> final_keys = {{
    {'A', scan::up},
    {'B', scan::down},
    {'C', scan::right},
    {'D', scan::left},
    {'H', scan::home},
    {'F', scan::end},
    {'P', scan::f1},
    {'Q', scan::f1 + 1},
    {'R', scan::f1 + 2},
    {'S', scan::f1 + 3},
}};

// CSI n ~, by n.
struct tilde_key_row {
    int number;
    std::uint8_t scan_code;
};
constexpr std::array<tilde_key_row, 20> tilde_keys = {{
    { 1, scan::home},
    { 2, scan::insert},
    { 3, scan::del},
    { 4, scan::end},
    { 5, scan::page_up},
    { 6, scan::page_down},
    { 7, scan::home},
    { 8, scan::end},
    {11, scan::f1},
    {12, scan::f1 + 1},
    {13, scan::f1 + 2},
    {14, scan::f1 + 3},
    {15, scan::f1 + 4},
    {17, scan::f1 + 5},
    {18, scan::f1 + 6},
    {19, scan::f1 + 7},
    {20, scan::f1 + 8},
    {21, scan::f1 + 9},
    {23, scan::f11},
    {24, scan::f12},
}};

// ESC O and a final byte that stands for an ASCII key: the keypad in
// application mode.
struct keypad_key_row {
    char final_byte;
    char ascii;
};
constexpr std::array<keypad_key_row, 19> keypad_keys = {{
    {'M', '\r'},
    {'I', '\t'},
    {'X', '='},
    {'j', '*'},
    {'k', '+'},
    {'l', ','},
    {'m', '-'},
    {'n', '.'},
    {'o', '/'},
    {'p', '0'},
    {'q', '1'},
    {'r', '2'},
    {'s', '3'},
    {'t', '4'},
    {'u', '5'},
    {'v', '6'},
    {'w', '7'},
    {'x', '8'},
    {'y', '9'},
}};
// clang-format on

constexpr std::uint8_t scan_shift_tab = 0x0F;

int scan_for_final(std::uint8_t final_byte) {
    for (const final_key_row& row : final_keys)
        if (row.final_byte == final_byte) return row.scan_code;
    return -1;
}

int scan_for_tilde(int number) {
    for (const tilde_key_row& row : tilde_keys)
        if (row.number == number) return row.scan_code;
    return -1;
}

int keypad_ascii(std::uint8_t final_byte) {
    for (const keypad_key_row& row : keypad_keys)
        if (row.final_byte == final_byte) return row.ascii;
    return -1;
}

bool is_param_byte(std::uint8_t b) {
    return b >= 0x30 && b <= 0x3F;
}
bool is_intermediate_byte(std::uint8_t b) {
    return b >= 0x20 && b <= 0x2F;
}
bool is_final_byte(std::uint8_t b) {
    return b >= 0x40 && b <= 0x7E;
}

}  // namespace

void key_decoder::feed(std::string_view bytes, std::vector<key_event>& out) {
    for (char c : bytes) feed(static_cast<std::uint8_t>(c), out);
}

void key_decoder::feed(std::uint8_t byte, std::vector<key_event>& out) {
    if (state_ == state::x10_mouse) {  // raw bytes, whatever their values
        if (--mouse_bytes_left_ == 0) state_ = state::ground;
        return;
    }
    // As the terminal's line discipline would: the signal characters act
    // wherever they come, inside a sequence too, and are no part of it.
    if (byte == ctrl_c || byte == signals_.interrupt) {
        out.push_back({0, key_action::ctrl_break});
        return;
    }
    if (byte == signals_.suspend) {
        out.push_back({0, key_action::suspend});
        return;
    }
    sequence_byte(byte, out);
}

void key_decoder::sequence_byte(std::uint8_t byte, std::vector<key_event>& out) {
    switch (state_) {
        case state::ground:
            return ground(byte, out);
        case state::escape:
            return escape(byte, out);
        case state::csi:
            return csi(byte, out);
        case state::linux_fkey:
            state_ = state::ground;
            if (byte >= 'A' && byte <= 'E')
                out.push_back({extended_key(static_cast<std::uint8_t>(scan::f1 + byte - 'A'))});
            return;
        case state::ss3:
            return ss3(byte, out);
        case state::x10_mouse:  // taken by feed
            return;
        case state::text_string:
            if (byte == bel) state_ = state::ground;
            if (byte == esc) state_ = state::string_escape;
            return;
        case state::string_escape:
            if (byte == '\\') {
                state_ = state::ground;
                return;
            }
            state_ = state::escape;  // the string was cut short by a new sequence
            return escape(byte, out);
        case state::utf8:
            return utf8(byte, out);
    }
}

void key_decoder::timeout(std::vector<key_event>& out) {
    if (state_ == state::escape) out.push_back({ascii_key(esc)});
    state_ = state::ground;
}

void key_decoder::ground(std::uint8_t byte, std::vector<key_event>& out) {
    if (byte == esc) {
        state_ = state::escape;
    } else if (byte == line_feed) {
        out.push_back({ascii_key('\r')});  // Ctrl-J, and keypad Enter under tmux
    } else if (byte == 0x7F || byte == 0x08) {
        out.push_back({ascii_key('\b')});
    } else if (byte == 0x00) {
        out.push_back({extended_key(0x03)});  // Ctrl-@, as the PC reports it
    } else if (byte < 0x80) {
        out.push_back({ascii_key(byte)});
    } else if (utf8_.start(byte) == utf8_decoder::step::more) {
        state_ = state::utf8;
    }  // a byte that starts no character is no key
}

void key_decoder::escape(std::uint8_t byte, std::vector<key_event>& out) {
    param_count_ = 0;
    switch (byte) {
        case '[':
            state_ = state::csi;
            return;
        case 'O':
            state_ = state::ss3;
            return;
        case ']':
        case 'P':
        case '_':
        case '^':
        case 'X':
            state_ = state::text_string;
            return;
        case esc:
            out.push_back({ascii_key(esc)});
            return;  // the first was a lone Escape
        default:
            // Alt with a key: Escape, then the key.
            out.push_back({ascii_key(esc)});
            state_ = state::ground;
            return ground(byte, out);
    }
}

void key_decoder::csi(std::uint8_t byte, std::vector<key_event>& out) {
    if (is_param_byte(byte) || is_intermediate_byte(byte)) {
        if (param_count_ < max_params) params_[param_count_] = static_cast<char>(byte);
        if (param_count_ <= max_params) ++param_count_;
        return;
    }
    if (byte == '[' && param_count_ == 0) {
        state_ = state::linux_fkey;
        return;
    }
    state_ = state::ground;
    if (is_final_byte(byte)) return finish_csi(byte, out);
    // Not part of any sequence: the sequence ends unfinished, the byte is input.
    sequence_byte(byte, out);
}

void key_decoder::finish_csi(std::uint8_t final_byte, std::vector<key_event>& out) {
    if (final_byte == 'M' && param_count_ == 0) {  // an old-style mouse report
        state_ = state::x10_mouse;
        mouse_bytes_left_ = x10_mouse_bytes;
        return;
    }
    if (param_count_ > max_params) return;
    for (int i = 0; i < param_count_; ++i)  // private or intermediate forms name no key here
        if (!(params_[i] >= '0' && params_[i] <= '9') && params_[i] != ';') return;
    int first_number = 0;
    bool has_number = false;
    for (int i = 0; i < param_count_ && params_[i] != ';'; ++i) {
        if (first_number < 10000)  // no key has a longer number: more digits must not overflow
            first_number = first_number * 10 + (params_[i] - '0');
        has_number = true;
    }
    int scan_code = -1;
    if (final_byte == '~') {
        if (has_number) scan_code = scan_for_tilde(first_number);
    } else if (final_byte == 'Z') {
        scan_code = scan_shift_tab;
    } else if (!has_number || first_number == 1) {
        scan_code = scan_for_final(final_byte);  // ESC[A, ESC[1;5A
    }
    if (scan_code >= 0) out.push_back({extended_key(static_cast<std::uint8_t>(scan_code))});
}

void key_decoder::ss3(std::uint8_t byte, std::vector<key_event>& out) {
    if (is_param_byte(byte) || is_intermediate_byte(byte)) return;  // modifiers
    state_ = state::ground;
    if (!is_final_byte(byte)) return sequence_byte(byte, out);
    int scan_code = scan_for_final(byte);
    if (scan_code >= 0) {
        out.push_back({extended_key(static_cast<std::uint8_t>(scan_code))});
        return;
    }
    int ascii = keypad_ascii(byte);
    if (ascii >= 0) out.push_back({ascii_key(static_cast<std::uint8_t>(ascii))});
}

void key_decoder::utf8(std::uint8_t byte, std::vector<key_event>& out) {
    switch (utf8_.next(byte)) {
        case utf8_decoder::step::more:
            return;
        case utf8_decoder::step::cut_short:  // broken character: dropped, the byte starts afresh
            state_ = state::ground;
            return sequence_byte(byte, out);
        case utf8_decoder::step::not_a_character:  // an overlong form, a surrogate, past U+10FFFF
            state_ = state::ground;
            return;
        case utf8_decoder::step::character:
            break;
    }
    state_ = state::ground;
    int cp437 = cp437_byte_of(utf8_.code_point());
    if (cp437 < 0) {
        out.push_back({0, key_action::not_in_cp437});
        return;
    }
    out.push_back({ascii_key(static_cast<std::uint8_t>(cp437))});
}

void timed_key_decoder::feed(std::string_view bytes, clock::time_point now,
                             std::vector<key_event>& out) {
    if (bytes.empty()) return;
    last_byte_ = now;
    decoder_.feed(bytes, out);
}

int timed_key_decoder::wait_ms(clock::time_point now) const {
    if (!decoder_.pending()) return -1;
    const auto left = last_byte_ + std::chrono::milliseconds(key_decoder::escape_timeout_ms) - now;
    return static_cast<int>(
        std::max<std::int64_t>(std::chrono::ceil<std::chrono::milliseconds>(left).count(), 0));
}

void timed_key_decoder::expire(clock::time_point now, std::vector<key_event>& out) {
    if (wait_ms(now) == 0) decoder_.timeout(out);
}

}  // namespace ravelbox
