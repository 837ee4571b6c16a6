// The page a lab command works on, filled as the program fills it: the Nth
// random page of the program's sequence (the generator starts where the
// program starts, and pages 1 to N - 1 are drawn with the same filter first),
// or a file read as a sort run reads it, through the text filter; or a shape
// (ascending, descending, ...) made for the number of cells sorted.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "page/page_choices.h"
#include "page/text_filter.h"
#include "sorts/sort_contract.h"

namespace ravelbox::lab {

// Puts `count` characters of a shape into `chars`, printable ASCII (32 to
// 126) only, so that every routine's key (signed or unsigned character, whole
// cell, bits 6 to 0) orders them alike. `seed` is used by the shapes that
// draw at random and ignored by the others.
using shape_maker = void (*)(std::uint8_t* chars, int count, std::uint32_t seed);

struct shape_row {
    const char* name;
    const char* help;  // for --help, at most 58 columns
    bool seeded;       // draws at random, from --seed
    shape_maker make;  // nullptr: the program's own random pages
};

extern const shape_row shape_table[6];

// The row of a name, or nullptr.
const shape_row* find_shape(const std::string& name);

// The seed of a seeded shape when none is given.
constexpr std::uint32_t default_seed = 1;

// The fewest cells a run sorts (--count): a page of one cell has nothing to order.
constexpr int least_count = 2;

// The random pages a command may name, --page 1 to this.
constexpr long most_random_page = 1000000;

struct page_choice {
    long random_page = 1;  // when no file is named
    std::string file;
    text_filter filter = text_filter::none;
    const shape_row* shape = &shape_table[0];  // random: the program's pages, or the file
    std::uint32_t seed = default_seed;         // for a seeded shape
    // A text of the learner's own (the lesson page's), in code page 437,
    // read through the filter as a file of those bytes would be.
    std::optional<std::string> text = std::nullopt;
};

// True when the page is a shape made for the count, not the program's page
// (of which a run sorts the first cells).
bool shaped(const page_choice& choice);

// The program's page attribute at start: black on light gray.
constexpr std::uint8_t page_attribute = default_page_attribute;

// Character byte then attribute byte, cell by cell: 1920 cells.
using page_image = std::vector<std::uint8_t>;

// The name given for --file as the program's prompt would hold it: UTF-8
// taken once into code page 437, 1 to 79 characters that the prompt can
// type. False for any other.
bool typed_file_name(const std::string& utf8, std::string& name);

// The page that `fill` leaves on a screen as a run finds it before its fill
// (blanks on black), as the page image holds it.
void fill_page(page_image& page, const std::function<void(page_ref screen)>& fill);

// Told after each random page drawn, of the share of them drawn so far.
struct fill_progress {
    void (*tell)(void* context, double share);
    void* context;
};

// The page of a choice that names no file, made in memory: the Nth random
// page, the shape for `count` cells, or the choice's own text. What
// load_page gives for such a choice, where no file can be read (the lesson
// page's own runs).
void make_page(const page_choice& choice, int count, page_image& page,
               std::uint32_t* state_before = nullptr, const fill_progress* progress = nullptr);

// False when the file cannot be opened, as the program's prompt would refuse it.
// The pages before a random page are drawn once, with a progress line when
// that lasts; `state_before` gets the generator's state before the page's
// own fill, where a run that fills it again (a recording) takes it up.
bool load_page(const page_choice& choice, page_image& page, std::uint32_t* state_before = nullptr);

// The page that a run of `count` cells sorts, for every command: the random
// or file page as above, or the shape made for `count` cells (the rest of the
// page blanks), each cell in the page attribute.
bool load_page(const page_choice& choice, int count, page_image& page,
               std::uint32_t* state_before = nullptr);

// "random page 1", "file NAME", "shape ascending",
// "shape nearly-sorted, seed 1" or "your text".
std::string source_text(const page_choice& choice);

// The filter menu's name of a filter, and the filter of a name (the menu's,
// or its name in the code); false for a name that is neither.
const char* filter_name(text_filter filter);
bool find_filter(const std::string& name, text_filter& filter);

}  // namespace ravelbox::lab
