#include "lab/run/routine_source.h"

namespace ravelbox::lab {

routine_source source_of(const algorithm_row& row) {
    if (row.source_text != nullptr) return {row.code_name, row.source_text};
    const std::string_view name = row.code_name;
    for (std::size_t i = 0; i < embedded_source_count; ++i)
        if (name == embedded_sources[i].code_name)
            return {embedded_sources[i].file, embedded_sources[i].text};
    return {};
}

std::string_view line_of(std::string_view text, int line) {
    std::size_t at = 0;
    for (int n = 1; n < line; ++n) {
        at = text.find('\n', at);
        if (at == std::string_view::npos) return {};
        ++at;
    }
    if (line < 1 || at >= text.size()) return {};
    return text.substr(at, text.find('\n', at) - at);
}

}  // namespace ravelbox::lab
