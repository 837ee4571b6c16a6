#include "lab/run/routine_notes.h"

#include <iterator>

namespace ravelbox::lab {

// clang-format off
constexpr routine_note routine_notes[algorithm_count] = {
    {"radix_exchange",
     "The page splits on one bit of the character at a time: characters with bit 6 clear gather "
     "at the top and those with it set at the bottom, exchanged from both ends towards the "
     "middle; then each half splits on bit 5, and so on down to bit 0. Bit 7 is never looked at. "
     "A pause after every exchange.",
     {"0", "0", "0"},
     "exchanges",
     {"~n", "7n/4", "7n/2"},
     "It compares no two keys but tests one bit of each cell in each of seven passes, so it reads "
     "about 7n cells whatever the order, and a pass exchanges at most half of its range."},
    {"quicksort",
     "The first character of a range is the partitioning key; two scans meet from both ends, "
     "exchanging pairs across. The lower part is sorted completely before the upper one, so "
     "order spreads down the page from the top. A pause before every exchange.",
     {"n log2 n", "1.39 n log2 n", "n^2/2"},
     "exchanges",
     {"~n", "~0.3 n log2 n", "~(n/2) log2 n"},
     "Each partition scans its range once, and a first key from the middle halves it, log2 n "
     "levels deep; on a page already in order the first key is the smallest, each range loses "
     "only one cell, and the scans add up to n^2/2."},
    {"quicker_quicksort",
     "Each range is split on the middle of three characters; the larger part waits on a stack "
     "while the smaller is split further, down to clumps of nine or fewer. One final insertion "
     "pass, made without pauses, then puts the whole page in order at once.",
     {"n log2 n", "1.19 n log2 n", "~n^2/4"},
     "exchanges, then stores",
     {"~n", "~0.25 n log2 n, then ~3n", "~(n/2) log2 n, then ~5n"},
     "The middle of three keys is rarely far from the median, so ranges halve about log2 n times, "
     "and the last pass moves each character at most eight cells, within its clump."},
    {"median_of_3_quicksort",
     "The first, middle and last characters of each range are put in order first, then the "
     "range is partitioned in one burst of exchanges between two pauses.",
     {"n log2 n", "1.19 n log2 n", "~n^2/4"},
     "exchanges",
     {"~n", "~0.3 n log2 n", "~(n/2) log2 n"},
     "The middle of three keys splits a range near its median, so a page in order is its best "
     "case, not its worst; only a page made against the rule makes it quadratic."},
    {"singleton_sort",
     "Split on the middle of three like the others, without recursion: the larger part goes on a "
     "stack and the smaller one is split next. Each partition shows as one burst of exchanges "
     "after one pause.",
     {"n log2 n", "1.19 n log2 n", "~n^2/4"},
     "exchanges",
     {"~n", "~0.3 n log2 n", "~(n/2) log2 n"},
     "A partition exchange on the middle of three, as median-of-3 quicksort; keeping the larger "
     "part on the stack holds the stack to log2 n ranges."},
    {"heap_sort",
     "First the page is built into a heap, working from the middle of the page up to the top, "
     "which scrambles even a sorted page; then the greatest character is taken from the top "
     "again and again and put at the end, so the sorted part grows up from the bottom while the "
     "heap above is rebuilt after each one. One pause per cycle.",
     {"~n log2 n", "~2n log2 n", "~2n log2 n"},
     "stores",
     {"~n log2 n", "~n log2 n", "~n log2 n"},
     "Each character taken from the top sinks a new one down the heap's log2 n levels, two "
     "comparisons a level, whatever the order of the page."},
    {"treesort_3",
     "A heap with an extra top in the first cell: the greatest character rises to the first "
     "cell and is exchanged to the end of the unsorted part, so the sorted part grows up from "
     "the bottom. A pause at every level of every sift.",
     {"~n log2 n", "~2n log2 n", "~2n log2 n"},
     "stores, and exchanges",
     {"~n log2 n, n-1", "~n log2 n, n-1", "~n log2 n, n-1"},
     "Like heapsort, each greatest character leaves the top and another sinks down log2 n "
     "levels, comparing the two children and then the greater with it; one exchange puts each "
     "in its place."},
    {"shell_sort_1",
     "Insertion over cells 8 apart, then 4, 2 and 1 apart, shifting characters: the page first "
     "orders in eight interleaved columns, then four, then two, and the last pass makes only "
     "short moves. A pause before each shift.",
     {"~4n", "~n^2/25", "O(n^2)"},
     "stores",
     {"~4n", "~n^2/25", "O(n^2)"},
     "Four gaps fixed whatever the page's size leave the eight columns n/8 cells long each, so "
     "the first pass alone costs n^2/32 on a random page, an eighth of one insertion."},
    {"shell_sort_2",
     "Insertion by exchanges over cells 960 apart (the top half against the bottom half), then "
     "480, 240 and so on down to 1: the page drifts into order from the top down, in ever finer "
     "steps. A pause before each exchange.",
     {"~n log2 n", "~0.4 n^1.5", "O(n^2)"},
     "exchanges",
     {"0", "~0.2 n^1.5", "O(n^2)"},
     "Each of the log2 n gaps compares every cell once at the least, and the long gaps carry a "
     "character far in one exchange, leaving the short ones little to do."},
    {"simple_sifting",
     "The sorted part grows from the top left; each new character is held aside while the larger "
     "ones before it shift one cell right, then dropped into its place. A pause once per "
     "character.",
     {"n-1", "n^2/4", "n^2/2"},
     "stores",
     {"n-1", "n^2/4", "n^2/2"},
     "Each new character passes the larger ones before it, on average half of the sorted part, "
     "one comparison and one shift each."},
    {"straight_insertion",
     "The menu's name, which is the program's own, but in its moves a selection: each pass finds "
     "the greatest character left and exchanges it into the last unsorted cell, so the sorted "
     "part grows back from the bottom right, one character per pause. An insertion would shift "
     "each new character into its place in the sorted part; this routine scans what is left for "
     "its greatest character and makes one exchange a pass, which ravelbox-lab compare shows: "
     "1,919 exchanges and 3,838 stores, where simple sifting, a true insertion, makes 919,371 "
     "stores on the same page.",
     {"n^2/2", "n^2/2", "n^2/2"},
     "exchanges",
     {"n-1", "n-1", "n-1"},
     "Every pass scans all that is left, whatever the order, and ends in one exchange, with "
     "itself when the greatest is already in place."},
    {"shuttle_sort",
     "Each new character is carried to the left by neighbour exchanges until it meets one no "
     "greater; the sorted part grows from the top left. A pause before each exchange.",
     {"n-1", "n^2/4", "n^2/2"},
     "exchanges",
     {"0", "n^2/4", "n^2/2"},
     "An exchange of neighbours puts exactly one pair in order, and a random page holds n^2/4 "
     "pairs out of order."},
    {"bubble_sort",
     "Full passes over the whole page exchanging neighbours: the greatest characters run to the "
     "bottom right, small ones creep one cell to the left per pass. The passes never get "
     "shorter, and the last one, with no exchange, ends it. A pause after each exchange.",
     {"n-1", "~n^2", "~n^2"},
     "exchanges",
     {"0", "n^2/4", "n^2/2"},
     "A small character moves only one cell left a pass, so a page takes about n passes of n-1 "
     "comparisons each, and no pass is ever shortened."},
    {"your_sort",
     "Does nothing at all: \"I know your sort.\" An unslowed run reports the time of an empty "
     "run.",
     {"0", "0", "0"},
     "moves",
     {"0", "0", "0"},
     "It is the empty routine of the collection, which orders nothing."},
};

static_assert(routine_notes[algorithm_count - 1].why != nullptr, "a note for every routine");

// clang-format on

const routine_note* note_of(std::string_view code_name) {
    for (const routine_note& note : routine_notes)
        if (code_name == note.code_name) return &note;
    return nullptr;
}

std::string cost_text(const cost_row& cost) {
    return std::string(cost.best) + " / " + cost.average + " / " + cost.worst;
}

std::vector<std::string> note_paragraphs(const algorithm_row& row, const routine_note& note) {
    return {std::string(row.name) + ". " + row.help, std::string("What you see: ") + note.seen,
            "Comparisons (best / average / worst): " + cost_text(note.comparisons),
            std::string("Moves, ") + note.moved + ": " + cost_text(note.moves),
            std::string("Why: ") + note.why};
}

std::vector<std::string> wrapped(const std::string& text, int width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t space = text.find(' ', at);
        const std::size_t end = space == std::string::npos ? text.size() : space;
        const std::string word = text.substr(at, end - at);
        at = end + 1;
        if (word.empty()) continue;
        if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace ravelbox::lab
