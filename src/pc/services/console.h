// DOS console services: keys without echo, a line with echo, the bell and the
// start-up message.
#pragma once

#include <cstddef>
#include <string_view>

namespace ravelbox {

// One key without echo. An extended key reads as 0, then its scan code.
int read_key();

// One key press, both halves of an extended key: what a prompt for any key
// waits for, so that no half is left to answer the next one.
void wait_any_key();

// Forgets every key typed so far, a half-read extended key too.
void discard_typed_keys();

// Reads a line into buf (at most size - 1 characters, zero-terminated, no line
// end), echoing at the cursor in the screen library's current colours.
// Backspace takes back the last character; a key past the limit rings the bell.
void read_line(char* buf, std::size_t size);

void ring_bell();

void write_message(std::string_view text);

}  // namespace ravelbox
