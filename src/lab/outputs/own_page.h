// A page of the learner's own: the lesson page asks, in a few lines of text,
// for its runs made again on another page (a random page, a shape, or a text
// typed in), and gets its data back as the lab writes it. The page's
// WebAssembly runs this (src/lab/web/), so the routines, their counting and
// the data are the lab's own code, never a second copy.
//
// The request, one `name value` line each, in any order, all given:
//   routines quicksort bubble_sort   (code names, in the panels' order)
//   count 300
//   pace program
//   slow 2
//   filter none
//   shape random
//   page 1
//   seed 1
// and for a text, last, `text N` and then exactly N bytes in code page 437
// (the shape then random; the page and seed go unused).
#pragma once

#include <string>
#include <string_view>

namespace ravelbox::lab {

// The random pages the page may ask for. Each page before the one asked for
// is drawn first, in the browser: page 10000 takes a fifth of a second
// there, the lab's last (1000000) twenty.
constexpr long most_own_random_page = 10000;

struct own_page_answer {
    bool done = false;
    std::string text;  // done: the page's data (lesson_json); else one sentence why not
};

own_page_answer make_own_page(std::string_view request);

}  // namespace ravelbox::lab
