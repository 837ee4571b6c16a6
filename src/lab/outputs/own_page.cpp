#include "lab/outputs/own_page.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "lab/outputs/lesson_data.h"
#include "sorts/algorithm_table.h"

namespace ravelbox::lab {

namespace {

struct own_request {
    std::vector<const algorithm_row*> routines;
    page_choice choice;
    int count = 0;
    watch_pace pace = watch_pace::program;
    const slow_motion_row* slow = nullptr;
};

bool number_in(std::string_view text, long long low, long long high, long long& n) {
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, n);
    return error == std::errc() && at == end && n >= low && n <= high;
}

// One line's value into the request; the sentence that refuses it, or "".
std::string take(std::string_view name, std::string_view value, own_request& r) {
    long long n = 0;
    if (name == "routines") {
        while (!value.empty()) {
            const std::size_t space = value.find(' ');
            const std::string_view word = value.substr(0, space);
            value = space == std::string_view::npos ? "" : value.substr(space + 1);
            if (word.empty()) continue;
            const algorithm_row* row = find_algorithm(word);
            if (row == nullptr) return "There is no routine " + std::string(word) + " to run here.";
            r.routines.push_back(row);
        }
        if (r.routines.empty() || r.routines.size() > 4) return "A page runs one to four routines.";
    } else if (name == "count") {
        if (!number_in(value, least_count, page_cells, n))
            return "The count is a number from " + std::to_string(least_count) + " to " +
                   std::to_string(page_cells) + ".";
        r.count = static_cast<int>(n);
    } else if (name == "pace") {
        bool found = false;
        for (const pace_row& row : pace_table)
            if (value == row.name) r.pace = row.pace, found = true;
        if (!found) return "There is no pace " + std::string(value) + ".";
    } else if (name == "slow") {
        r.slow = find_slow_motion(value);
        if (r.slow == nullptr) return "There is no slow motion " + std::string(value) + ".";
    } else if (name == "filter") {
        if (!find_filter(std::string(value), r.choice.filter))
            return "There is no filter " + std::string(value) + ".";
    } else if (name == "shape") {
        r.choice.shape = find_shape(std::string(value));
        if (r.choice.shape == nullptr) return "There is no shape " + std::string(value) + ".";
    } else if (name == "page") {
        if (!number_in(value, 1, most_own_random_page, n))
            return "The random page is a number from 1 to " + std::to_string(most_own_random_page) +
                   " here.";
        r.choice.random_page = static_cast<long>(n);
    } else if (name == "seed") {
        if (!number_in(value, 0, 4294967295LL, n))
            return "The seed is a number from 0 to 4294967295.";
        r.choice.seed = static_cast<std::uint32_t>(n);
    } else {
        return "The request holds a line the page cannot read.";
    }
    return "";
}

// The request's lines, then its text; the sentence that refuses it, or "".
std::string read_request(std::string_view request, own_request& r) {
    static constexpr std::string_view needed[] = {"routines", "count", "pace", "slow",
                                                  "filter",   "shape", "page", "seed"};
    std::vector<std::string_view> seen;
    while (!request.empty()) {
        const std::size_t end = request.find('\n');
        if (end == std::string_view::npos) return "The request ends inside a line.";
        const std::string_view line = request.substr(0, end);
        request.remove_prefix(end + 1);
        const std::size_t space = line.find(' ');
        const std::string_view name = line.substr(0, space);
        const std::string_view value =
            space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
        if (name == "text") {
            long long n = 0;
            if (!number_in(value, 0, static_cast<long long>(request.size()), n) ||
                static_cast<std::size_t>(n) != request.size())
                return "The request's text is not as long as it says.";
            r.choice.text = std::string(request);
            request = {};
            continue;
        }
        for (std::string_view s : seen)
            if (s == name) return "The request names " + std::string(name) + " twice.";
        seen.push_back(name);
        const std::string refused = take(name, value, r);
        if (!refused.empty()) return refused;
    }
    for (std::string_view name : needed)
        if (std::find(seen.begin(), seen.end(), name) == seen.end())
            return "The request leaves out its " + std::string(name) + ".";
    if (r.choice.text && shaped(r.choice)) return "A text makes its own page, with no shape.";
    return "";
}

}  // namespace

own_page_answer make_own_page(std::string_view request) {
    own_request r;
    own_page_answer answer;
    answer.text = read_request(request, r);
    if (!answer.text.empty()) return answer;
    // The page's clock keeps time by the pauses: as the lab's --slow for a
    // page, not label 1's.
    if (r.slow->factor == 0) {
        answer.text = "The page's slow motion is 2 or more.";
        return answer;
    }
    page_image page;
    make_page(r.choice, r.count, page);
    const lesson_request lesson = lesson_of(r.routines, r.choice, r.count, page, r.pace, *r.slow);
    answer.done = true;
    answer.text = lesson_json(lesson);
    return answer;
}

}  // namespace ravelbox::lab
