// The emulated PC as the program's parts see it: the few things that differ
// between the real terminal (host_machine) and the machine tests drive
// (headless_machine). Screen buffer, vector table and type-ahead buffer are
// the PC's own memory and live beside this, shared by both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pc/devices/interrupts.h"
#include "pc/devices/keyboard.h"

namespace ravelbox {

struct registers;

// What the video BIOS reports about the display hardware.
enum class display_adapter {
    vga,              // answers INT 10h function 1Ah
    ega,              // EGA, the active display
    ega_beside_mono,  // EGA installed, a monochrome adapter active
    cga,              // colour adapter, CRT controller at 3D4h
    monochrome,       // CRT controller at 3B4h
};

class machine {
  public:
    virtual ~machine() = default;

    virtual display_adapter adapter() const = 0;
    // Every INT 10h call as it comes, before the BIOS answers it from the
    // adapter; a machine that keeps no record of them ignores it.
    virtual void video_call(const registers& before) { (void)before; }

    // Video mode 3 (80x25 colour text): false when the terminal cannot give it.
    virtual bool enter_text_mode() = 0;
    // Mode -1: the terminal as it was before enter_text_mode.
    virtual void leave_text_mode() = 0;

    // The next key word from the type-ahead buffer, waiting for one.
    virtual key_word wait_key() = 0;
    // Forgets every key typed so far (DOS's flush of the keyboard buffer).
    virtual void discard_keys() = 0;

    virtual void ring_bell() = 0;

    // Waits `units` delay units (1 ms each on the host).
    virtual void delay(int units) = 0;

    // The host's clock, in nanoseconds from some start; it never goes back.
    virtual std::int64_t now_ns() = 0;
    // Sleeps until now_ns() has reached `deadline`; at once if it has.
    virtual void sleep_until_ns(std::int64_t deadline) = 0;
    // The PC's HLT: returns once an interrupt has been raised since
    // interrupt_count() gave `seen` (at once if one has).
    virtual void halt(std::uint32_t seen) { halt_since(seen); }

    // The heap: nullptr when there is no memory for `bytes`. The C library's
    // unless a machine says otherwise.
    virtual void* allocate(std::size_t bytes);
    virtual void release(void* block);

    // Standard output, before the screen is set up.
    virtual void write_message(std::string_view text) = 0;

    // Ends the program: the terminal is put back first if it is still in mode 3.
    [[noreturn]] virtual void terminate(int exit_code) = 0;
};

// The machine the program runs on; set once by main or by a test.
machine& pc();
void install_machine(machine* m);

// DOS's terminate: the machine's terminate, for callers that must not return.
[[noreturn]] void end_program(int exit_code);

}  // namespace ravelbox
