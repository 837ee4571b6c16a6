// Turns the bytes a terminal sends into PC keys: ASCII as itself, escape
// sequences as extended keys (0 and a scan code), UTF-8 as code page 437,
// Ctrl-C as Ctrl-Break. Pure: fed bytes and timeouts, tested without a
// terminal.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "pc/keyboard.h"

namespace ravelbox {

struct key_event {
    key_word key = 0;
    bool ctrl_break = false;  // Ctrl-C: raises interrupt 1Bh, never queued
    friend bool operator==(const key_event&, const key_event&) = default;
};

class key_decoder {
  public:
    // A lone Escape is told from the start of a sequence by this much silence.
    static constexpr int escape_timeout_ms = 40;

    void feed(std::uint8_t byte, std::vector<key_event>& out);
    void feed(std::string_view bytes, std::vector<key_event>& out);

    // No byte came for escape_timeout_ms: a pending Escape is the Escape key;
    // an unfinished sequence or character is dropped.
    void timeout(std::vector<key_event>& out);

    // True while a sequence or character is unfinished (the caller then
    // waits at most escape_timeout_ms before calling timeout).
    bool pending() const { return state_ != state::ground; }

  private:
    enum class state {
        ground,
        escape,         // ESC seen
        csi,            // ESC [
        linux_fkey,     // ESC [ [ (the Linux console's F1-F5)
        ss3,            // ESC O
        text_string,    // OSC, DCS, APC, PM, SOS: up to BEL or ESC backslash
        string_escape,  // ESC inside a string
        utf8,
    };

    void ground(std::uint8_t byte, std::vector<key_event>& out);
    void escape(std::uint8_t byte, std::vector<key_event>& out);
    void csi(std::uint8_t byte, std::vector<key_event>& out);
    void ss3(std::uint8_t byte, std::vector<key_event>& out);
    void utf8(std::uint8_t byte, std::vector<key_event>& out);
    void finish_csi(std::uint8_t final_byte, std::vector<key_event>& out);
    void start_utf8(std::uint8_t byte);

    state state_ = state::ground;
    // Parameter bytes of the sequence being read; the first few are enough to
    // recognise every key, so longer ones are only counted.
    static constexpr int max_params = 16;
    char params_[max_params]{};
    int param_count_ = 0;
    char32_t code_point_ = 0;
    int continuation_left_ = 0;
    char32_t utf8_minimum_ = 0;
};

}  // namespace ravelbox
