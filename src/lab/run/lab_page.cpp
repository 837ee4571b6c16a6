#include "lab/run/lab_page.h"

#include <algorithm>
#include <array>
#include <utility>

#include "page/page_sources.h"
#include "page/pseudo_random.h"
#include "pc/cp437.h"
#include "sorts/sort_contract.h"

namespace ravelbox::lab {

namespace {

constexpr int first_printable = 32;
constexpr int printable_count = 95;  // 32 to 126

// The shapes' own generator, the program's formula on a state of their own,
// so that a seed gives the same page whatever else was drawn.
struct shape_random {
    std::uint32_t state;
    int below(int n) {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16 & 0x7FFF) % static_cast<std::uint32_t>(n));
    }
    void shuffle(std::uint8_t* chars, int count) {
        for (int i = count - 1; i > 0; --i) std::swap(chars[i], chars[below(i + 1)]);
    }
};

// Cell i of n cells rising evenly from the first printable to the last.
std::uint8_t rising(int i, int n) {
    return static_cast<std::uint8_t>(first_printable + i * printable_count / n);
}

void ascending(std::uint8_t* chars, int count, std::uint32_t) {
    for (int i = 0; i < count; ++i) chars[i] = rising(i, count);
}

void descending(std::uint8_t* chars, int count, std::uint32_t) {
    for (int i = 0; i < count; ++i) chars[i] = rising(count - 1 - i, count);
}

// Ascending, with one exchange of two different characters per 100 cells
// (one at least).
void nearly_sorted(std::uint8_t* chars, int count, std::uint32_t seed) {
    ascending(chars, count, seed);
    shape_random random{seed};
    const int exchanges = std::max(1, count / 100);
    for (int k = 0; k < exchanges; ++k) {
        int a = 0, b = 0;
        do {
            a = random.below(count);
            b = random.below(count);
        } while (chars[a] == chars[b]);
        std::swap(chars[a], chars[b]);
    }
}

// Four characters in random order, each at least once when the page has four cells.
void few_distinct(std::uint8_t* chars, int count, std::uint32_t seed) {
    static constexpr std::uint8_t four[] = {'#', '0', 'O', 'o'};
    shape_random random{seed};
    for (int i = 0; i < count; ++i) chars[i] = i < 4 ? four[i] : four[random.below(4)];
    random.shuffle(chars, count);
}

// Rising to the middle, then falling back as its mirror image.
void organ_pipe(std::uint8_t* chars, int count, std::uint32_t) {
    const int up = (count + 1) / 2;
    for (int i = 0; i < up; ++i) chars[i] = chars[count - 1 - i] = rising(i, up);
}

}  // namespace

void fill_page(page_image& page, const std::function<void(page_ref screen)>& fill) {
    std::array<screen_byte, 2 * page_cells> screen{};
    for (int i = 0; i < page_cells; ++i) screen[2 * i].store(' ', std::memory_order_relaxed);
    fill(screen.data());
    page.resize(screen.size());
    for (std::size_t i = 0; i < screen.size(); ++i)
        page[i] = screen[i].load(std::memory_order_relaxed);
}

// clang-format off
const shape_row shape_table[6] = {
    {"random",        "the program's random pages, --page N (the default)", false, nullptr},
    {"ascending",     "in order, rising from ' ' to '~'",                    false, ascending},
    {"descending",    "in reverse order, falling from '~' to ' '",           false, descending},
    {"nearly-sorted", "ascending with one exchange per 100 cells",           true,  nearly_sorted},
    {"few-distinct",  "four characters, # 0 O o, in random order",           true,  few_distinct},
    {"organ-pipe",    "rising to the middle, then falling",                  false, organ_pipe},
};
// clang-format on

const shape_row* find_shape(const std::string& name) {
    for (const shape_row& row : shape_table)
        if (name == row.name) return &row;
    return nullptr;
}

bool shaped(const page_choice& choice) {
    return choice.shape != nullptr && choice.shape->make != nullptr;
}

void make_page(const page_choice& choice, int count, page_image& page, std::uint32_t* state_before,
               const fill_progress* progress) {
    if (shaped(choice)) {
        std::vector<std::uint8_t> chars(static_cast<std::size_t>(count));
        choice.shape->make(chars.data(), count, choice.seed);
        page.assign(2 * static_cast<std::size_t>(page_cells), 0);
        for (int i = 0; i < page_cells; ++i) {
            page[2 * static_cast<std::size_t>(i)] =
                i < count ? chars[static_cast<std::size_t>(i)] : ' ';
            page[2 * static_cast<std::size_t>(i) + 1] = default_page_attribute;
        }
        return;
    }
    fill_page(page, [&](page_ref screen) {
        if (choice.text) {
            fill_from_text(screen, page_cells, *choice.text, choice.filter, default_page_attribute);
            return;
        }
        reset_random();
        for (long n = 1; n <= choice.random_page; ++n) {
            if (n == choice.random_page && state_before != nullptr) *state_before = random_state();
            fill_random(screen, page_cells, choice.filter, default_page_attribute);
            if (progress != nullptr)
                progress->tell(progress->context,
                               static_cast<double>(n) / static_cast<double>(choice.random_page));
        }
    });
}

std::string source_text(const page_choice& choice) {
    if (!choice.file.empty()) return "file " + cp437_to_utf8(choice.file);
    if (choice.text) return "your text";
    if (shaped(choice)) {
        std::string text = std::string("shape ") + choice.shape->name;
        if (choice.shape->seeded) text += ", seed " + std::to_string(choice.seed);
        return text;
    }
    return "random page " + std::to_string(choice.random_page);
}

const char* filter_name(text_filter filter) {
    return filter_table[static_cast<int>(filter)].name;
}

bool find_filter(const std::string& name, text_filter& filter) {
    const filter_row* row = find_filter_row(name);
    if (row != nullptr) filter = row->filter;
    return row != nullptr;
}

}  // namespace ravelbox::lab
