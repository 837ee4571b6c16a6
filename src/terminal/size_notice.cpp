#include "terminal/size_notice.h"

#include <algorithm>
#include <cstddef>

namespace ravelbox {

namespace {

// Greedy word wrap; a word longer than the width is cut.
std::vector<std::string> wrapped(const std::string& text, std::size_t width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.size() + 1 + word.size() <= width) {
            line += ' ' + word;
            continue;
        }
        if (!line.empty()) lines.push_back(line);
        for (; word.size() > width; word.erase(0, width)) lines.push_back(word.substr(0, width));
        line = word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

std::vector<std::string> small_terminal_notice(int columns, int rows, int need_columns,
                                               int need_rows) {
    const std::string size =
        "(it is " + std::to_string(columns) + "x" + std::to_string(rows) + ").";
    const std::string need = std::to_string(need_columns) + "x" + std::to_string(need_rows);
    const std::string texts[] = {
        "Please make the terminal at least " + need + " " + size,
        "At least " + need + " " + size,
        need,
    };
    const auto width = static_cast<std::size_t>(std::max(columns, 1));
    const auto height = static_cast<std::size_t>(std::max(rows, 1));
    std::vector<std::string> lines;
    for (const std::string& text : texts) {
        lines = wrapped(text, width);
        if (lines.size() <= height) return lines;
    }
    lines.resize(height);
    return lines;
}

}  // namespace ravelbox
