// Row 24: the current settings in one sentence, then the caller's text; and
// the rule that cuts every long line to the 79 columns text output uses.
#pragma once

#include <cstdint>

#include "page/page_sources.h"

namespace ravelbox {

// Texts of 80 characters or more become "..." and their last 76 characters.
char* fit_to_width(char* text);

void show_status(std::int16_t slow, const char* file_name, text_filter filter,
                 page_input input_source, const char* algorithm_name, const char* text);

// Longest composed form: the longest algorithm name, "input file " and a name
// of 79 characters, the longest filter and slow texts, the longest run text.
constexpr int status_text_size = 176;

}  // namespace ravelbox
