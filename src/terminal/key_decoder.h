// Turns the bytes a terminal sends into PC keys: ASCII as itself, escape
// sequences as extended keys (0 and a scan code), UTF-8 as code page 437,
// Ctrl-C and the terminal's own interrupt and suspend characters as what
// they mean. Pure: fed bytes and timeouts, tested without a terminal.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>
#include <vector>

#include "pc/devices/keyboard.h"
#include "pc/utf8.h"

namespace ravelbox {

enum class key_action : std::uint8_t {
    key,           // a PC key for the type-ahead buffer
    ctrl_break,    // raises interrupt 1Bh, never queued
    suspend,       // the terminal's suspend character: stop the job
    not_in_cp437,  // a character the PC cannot hold: the bell, nothing queued
};

struct key_event {
    key_word key = 0;
    key_action action = key_action::key;
    friend bool operator==(const key_event&, const key_event&) = default;
};

// The terminal's signal characters (stty intr, stty susp) as the saved mode
// had them; -1 where there is none. Ctrl-C is Ctrl-Break whatever they are.
struct signal_characters {
    int interrupt = -1;
    int suspend = -1;
};

class key_decoder {
  public:
    // A lone Escape is told from the start of a sequence by this much
    // silence: long enough for a sequence whose bytes come over a slow link.
    static constexpr int escape_timeout_ms = 100;
    // Parameter and intermediate bytes of a control sequence that are kept;
    // no key needs more. A longer sequence is read to its end and ignored.
    static constexpr int max_params = 16;

    key_decoder() = default;
    explicit key_decoder(signal_characters signals) : signals_(signals) {}

    void feed(std::uint8_t byte, std::vector<key_event>& out);
    void feed(std::string_view bytes, std::vector<key_event>& out);

    // No byte came for escape_timeout_ms: a pending Escape is the Escape key;
    // an unfinished sequence or character is dropped.
    void timeout(std::vector<key_event>& out);

    // True while a sequence or character is unfinished (the caller then
    // waits escape_timeout_ms from the last byte before calling timeout:
    // escape_clock).
    bool pending() const { return state_ != state::ground; }

  private:
    enum class state {
        ground,
        escape,         // ESC seen
        csi,            // ESC [
        linux_fkey,     // ESC [ [ (the Linux console's F1-F5)
        ss3,            // ESC O
        x10_mouse,      // ESC [ M: three raw bytes follow
        text_string,    // OSC, DCS, APC, PM, SOS: up to BEL or ESC backslash
        string_escape,  // ESC inside a string
        utf8,
    };

    void sequence_byte(std::uint8_t byte, std::vector<key_event>& out);
    void ground(std::uint8_t byte, std::vector<key_event>& out);
    void escape(std::uint8_t byte, std::vector<key_event>& out);
    void csi(std::uint8_t byte, std::vector<key_event>& out);
    void ss3(std::uint8_t byte, std::vector<key_event>& out);
    void utf8(std::uint8_t byte, std::vector<key_event>& out);
    void finish_csi(std::uint8_t final_byte, std::vector<key_event>& out);

    signal_characters signals_;
    state state_ = state::ground;
    char params_[max_params]{};
    // Every counter is narrow and stops at its limit, so no run of bytes,
    // however long, can carry it past the arrays it guards: param_count_
    // stops at max_params + 1 ("too long").
    std::uint8_t param_count_ = 0;
    std::uint8_t mouse_bytes_left_ = 0;
    utf8_decoder utf8_;
};

// The decoder with the lone-Escape wait counted from the last byte it was
// fed, whatever else its reader waits for meanwhile (a frame, a signal): a
// sequence whose bytes come apart by less than the timeout is one key, and
// no poll that ends early for another reason cuts it.
class timed_key_decoder {
  public:
    using clock = std::chrono::steady_clock;

    timed_key_decoder() = default;
    explicit timed_key_decoder(signal_characters signals) : decoder_(signals) {}

    void feed(std::string_view bytes, clock::time_point now, std::vector<key_event>& out);
    // How long a poll may wait for the next byte before expire() is due, in
    // whole milliseconds rounded up; -1 while nothing is pending.
    int wait_ms(clock::time_point now) const;
    // The decoder's timeout, if the wait has passed since the last byte.
    void expire(clock::time_point now, std::vector<key_event>& out);

  private:
    key_decoder decoder_;
    clock::time_point last_byte_{};
};

}  // namespace ravelbox
