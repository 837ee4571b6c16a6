// Text for JSON, CSV and the recordings: strings quoted and escaped, numbers
// written without the locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ravelbox::lab {

// `text` as a JSON string, quotes included. Control characters are escaped;
// a byte that is not part of valid UTF-8 becomes U+FFFD, so the result is
// always valid JSON.
void append_json_string(std::string& out, std::string_view text);
std::string json_string(std::string_view text);

// `text` for a one-line message: each control character shown as an escape
// (\n, \x1b), so that a name or an argument echoed in it can neither break
// the line nor reach the terminal as a command.
std::string visible_text(std::string_view text);

// `text` as one CSV field: quoted when it holds a comma, a quote or a line end.
std::string csv_field(std::string_view text);

void append_number(std::string& out, long long n);
// A fixed number of decimals, with a point whatever the locale.
std::string fixed(double value, int decimals);

// Lowercase hexadecimal of the characters of cells 0 to count - 1.
std::string page_hex(const std::uint8_t* bytes, int count);

}  // namespace ravelbox::lab
