/*
 * Checks both ways a page is filled, from the pseudo-random generator and from a file, together
 * with the filter they share and the reader under the file path. What is expected comes from
 * separate sources: hand-written character ranges, the C library's classes and a second copy of
 * the generator's rule. The page tests fill video memory or a small test page, then compare
 * characters and attributes apart. The generator's state outlives a call and a short file leaves
 * old characters in place, so the tests reset the one and clear the other wherever a case must
 * start fresh.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "page/page_sources.h"
#include "page/pseudo_random.h"
#include "page/text_file.h"
#include "page/text_filter.h"
#include "pc/services/screen_lib.h"
#include "support/pc_fixture.h"
#include "support/sort_harness.h"
#include "support/temp_folder.h"

namespace ravelbox {
namespace {

namespace fs = std::filesystem;

// The characters each filter admits, written out from the filter menu's
// descriptions rather than from the class table.
struct filter_row {
    text_filter filter;
    // How many of the 256 byte values pass, stated apart from the predicate so that the two check
    // each other: alphanumeric is 26 + 26 + 10 = 62.
    std::size_t size;
    std::function<bool(int)> admits;
};

bool in(int c, int low, int high) {
    return c >= low && c <= high;
}
bool is_upper(int c) {
    return in(c, 'A', 'Z');
}
bool is_lower(int c) {
    return in(c, 'a', 'z');
}
bool is_digit(int c) {
    return in(c, '0', '9');
}
// The four runs of ASCII between and around the digits and letters: 15 + 7 + 6 + 4 = 32
// characters, the size given in the punctuation row. The space (0x20) is outside them.
bool is_punct(int c) {
    return in(c, 0x21, 0x2F) || in(c, 0x3A, 0x40) || in(c, 0x5B, 0x60) || in(c, 0x7B, 0x7E);
}

// clang-format off
const filter_row filter_rows[] = {
    {text_filter::none, 256, [](int) { return true; }},
    {text_filter::alphanumeric, 62, [](int c) { return is_upper(c) || is_lower(c) || is_digit(c); }},
    {text_filter::alphabetic, 52, [](int c) { return is_upper(c) || is_lower(c); }},
    {text_filter::lowercase, 26, [](int c) { return is_lower(c); }},
    {text_filter::numeric, 10, [](int c) { return is_digit(c); }},
    {text_filter::printable, 95, [](int c) { return in(c, 0x20, 0x7E); }},
    {text_filter::printablex, 94, [](int c) { return in(c, 0x21, 0x7E); }},
    {text_filter::punctuation, 32, [](int c) { return is_punct(c); }},
    {text_filter::uppercase, 26, [](int c) { return is_upper(c); }},
};
// clang-format on

TEST(text_filter, each_filter_admits_exactly_its_characters) {
    for (const auto& row : filter_rows) {
        std::size_t admitted = 0;
        for (int c = 0; c < 256; ++c) {
            // The result is a set of class bits rather than 0 or 1, so it is reduced to a truth
            // value before the comparison.
            EXPECT_EQ(passes_filter(c, row.filter) != 0, row.admits(c))
                << "filter " << static_cast<int>(row.filter) << " byte " << c;
            if (passes_filter(c, row.filter)) ++admitted;
        }
        EXPECT_EQ(admitted, row.size) << "filter " << static_cast<int>(row.filter);
    }
}

// Bits outside the filter's mask are dropped. In the table 'a' and '7' also carry the hex digit
// bit and the space also carries the space bit, yet each gives a single bit here. 0x200 + 'A' is
// 0x241, whose low byte is 0x41, 'A' again.
TEST(text_filter, result_is_the_class_bits_under_the_mask) {
    EXPECT_EQ(passes_filter('a', text_filter::alphanumeric), char_class::lower);
    EXPECT_EQ(passes_filter('7', text_filter::printable), char_class::digit);
    EXPECT_EQ(passes_filter(' ', text_filter::printable), char_class::blank);
    EXPECT_EQ(passes_filter(0x200 + 'A', text_filter::uppercase),
              char_class::upper);  // taken as a byte value
}

// The filters are numbered 0 to 8, so -1 and 9 are the values just outside each end.
TEST(text_filter, a_number_that_is_no_filter_admits_everything) {
    for (int filter : {-1, 9, 100})
        for (int c = 0; c < 256; ++c)
            EXPECT_TRUE(passes_filter(c, static_cast<text_filter>(filter)));
}

TEST(char_class_table, matches_the_c_locale_classes) {
    // The is... functions answer by the current locale, so it is fixed before they serve as the
    // reference.
    std::setlocale(LC_CTYPE, "C");
    for (int c = 0; c < 256; ++c) {
        // A byte can be in several classes and its bits add up: 'A' is upper and hex digit, the
        // space is space and blank, the tab is space and control.
        std::uint8_t expected = 0;
        if (std::isupper(c)) expected |= char_class::upper;
        if (std::islower(c)) expected |= char_class::lower;
        if (std::isdigit(c)) expected |= char_class::digit;
        if (std::isspace(c)) expected |= char_class::space;
        if (std::ispunct(c)) expected |= char_class::punctuation;
        if (std::iscntrl(c)) expected |= char_class::control;
        if (c == ' ') expected |= char_class::blank;  // isblank also takes the tab
        if (std::isxdigit(c)) expected |= char_class::hex_digit;
        EXPECT_EQ(char_class_table[c], expected) << "byte " << c;
    }
}

// The generator's rule, written again here.
struct model_generator {
    std::uint32_t state = 1;
    int draw() {
        // Unsigned arithmetic wraps at 32 bits, which the rule relies on. From state 1 the first
        // step gives 214013 + 2531011 = 2745024, and its upper half is 41, or 0x29, the first
        // character of the first unfiltered page.
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    }
    std::string page(int count, const filter_row& row) {
        std::string chars;
        while (static_cast<int>(chars.size()) < count) {
            // Only seven bits of a draw are used, so no character reaches 0x80. A rejected draw is
            // still spent: the number of steps a page takes depends on its filter, and fill_random
            // must spend them alike to stay in step.
            int c = draw() & 0x7F;
            if (row.admits(c)) chars.push_back(static_cast<char>(c));
        }
        return chars;
    }
};

class random_page : public pc_test {
  protected:
    // Reset on both sides, so that neither an earlier test's draws reach this one nor this one's
    // reach a later test.
    random_page() { reset_random(); }
    ~random_page() override { reset_random(); }
};

TEST_F(random_page, first_page_with_no_filter_begins_as_every_start_gives_it) {
    fill_random(screen_page(), 1920, text_filter::none, 0x70);
    // Literal values rather than the model's, so that a mistake made in both copies of the rule
    // would still show.
    const std::uint8_t first[] = {0x29, 0x23, 0x3E, 0x04, 0x61};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(peek_video(2 * i), first[i]) << "cell " << i;
}

TEST_F(random_page, first_page_of_each_filter_follows_the_generator) {
    for (const auto& row : filter_rows) {
        // A new model starts from state 1 for each filter, so the real generator has to go back to
        // its start too.
        reset_random();
        fill_random(screen_page(), 1920, row.filter, 0x1E);
        std::string expected = model_generator{}.page(1920, row);
        for (int i = 0; i < 1920; ++i) {
            ASSERT_EQ(peek_video(2 * i), static_cast<std::uint8_t>(expected[i]))
                << "filter " << static_cast<int>(row.filter) << " cell " << i;
            ASSERT_EQ(peek_video(2 * i + 1), 0x1E)
                << "filter " << static_cast<int>(row.filter) << " cell " << i;
        }
    }
}

TEST_F(random_page, later_pages_continue_the_sequence_and_never_hold_high_bytes) {
    // One model serves all three pages and nothing is reset between them. With no filter a page
    // takes exactly 1920 draws, so the second page begins with draw 1921.
    model_generator model;
    for (int page = 0; page < 3; ++page) {
        fill_random(screen_page(), 1920, text_filter::none, 0x70);
        std::string expected = model.page(1920, filter_rows[0]);
        for (int i = 0; i < 1920; ++i) {
            ASSERT_EQ(peek_video(2 * i), static_cast<std::uint8_t>(expected[i]))
                << "page " << page << " cell " << i;
            ASSERT_LT(peek_video(2 * i), 0x80);
        }
    }
}

TEST_F(random_page, fills_only_count_cells) {
    // Ten cells with only four to fill: the last six must keep both their dots and their attribute
    // 0x07.
    test_page page(std::string(10, '.'), 0x07);
    fill_random(page.ref(), 4, text_filter::numeric, 0x5A);
    EXPECT_EQ(page.chars().substr(4), "......");
    EXPECT_EQ(page.attributes(), std::string("\x5A\x5A\x5A\x5A") + std::string(6, '\x07'));
    for (char c : page.chars().substr(0, 4)) EXPECT_TRUE(is_digit(c));
}

// A directory of its own for each test's files.
class file_page : public pc_test {
  protected:
    std::string write(const std::string& name, const std::string& bytes) {
        return folder_.write(name, bytes);
    }
    std::string path(const std::string& name) const { return folder_.path(name); }

    // The page as the sort run leaves it after clearing the screen and reading.
    static void expect_page(const std::string& chars, std::uint8_t attribute,
                            const std::string& what) {
        // Cells past the end of chars must hold spaces, which filling does not write, so the
        // screen has to be blank before the fill. The casts keep bytes from 0x80 up from comparing
        // as negative where char is signed. A failed ASSERT leaves only this function, and the
        // caller goes on.
        for (int i = 0; i < 1920; ++i) {
            std::uint8_t c = i < static_cast<int>(chars.size())
                                 ? static_cast<std::uint8_t>(chars[i])
                                 : std::uint8_t{' '};
            ASSERT_EQ(peek_video(2 * i), c) << what << ": cell " << i;
            ASSERT_EQ(peek_video(2 * i + 1), attribute) << what << ": cell " << i;
        }
    }

    temp_folder folder_;
};

struct file_case {
    const char* what;
    // A std::string, so that the cases with NUL bytes keep their full length.
    std::string bytes;
    int filter;
    std::string page;
};

// clang-format off
const file_case file_cases[] = {
    {"CR LF line ends, no filter", "ab\r\ncd\r\n", 0, "ab\ncd\n"},
    {"CR LF line ends, alphanumeric", "ab\r\ncd\r\n", 1, "abcd"},
    {"LF alone", "a\nb", 0, "a\nb"},
    {"lone CR mid-file", "a\rb", 0, "a\rb"},
    {"CR CR LF", "a\r\r\nb", 0, "a\r\nb"},
    {"LF CR", "a\n\rb", 0, "a\n\rb"},
    {"lone CR as the last byte", "ab\r", 0, "ab\r"},
    {"CR before Ctrl-Z", "a\r\x1A" "b", 0, "a\r"},
    {"Ctrl-Z first", "\x1A" "abc", 0, ""},
    {"Ctrl-Z part way", "abc\x1A" "def\r\n", 0, "abc"},
    {"Ctrl-Z part way, filtered", "a.b.c\x1A" "def", 2, "abc"},
    {"empty file", "", 0, ""},
    {"nothing admitted", "!?.,;:\r\n", 4, ""},
    {"short file under a filter", "The year 1987, 3 ships.\r\n", 4, "19873"},
    {"NUL bytes kept without a filter", std::string("a\0b", 3), 0, std::string("a\0b", 3)},
    {"runs of NULs around letters", std::string(13, '\0') + "a" + std::string(7, '\0') + "\r\nb" +
        std::string(16, '\0') + "c" + std::string(9, '\0') + "\x1A" "d", 2, "abc"},
};
// clang-format on

TEST_F(file_page, text_mode_reading_through_the_filter) {
    for (const auto& c : file_cases) {
        // Without this the longer page of an earlier case would show behind a shorter one. In the
        // table, "a\r\r\nb" becomes "a\r\nb": only the CR directly before the LF is dropped.
        clear_screen();
        std::string name = write("case", c.bytes);
        fill_from_file(screen_page(), 1920, name.c_str(), static_cast<text_filter>(c.filter), 0x70);
        expect_page(c.page, 0x70, c.what);
    }
}

TEST_F(file_page, high_bytes_reach_the_page_only_without_a_filter) {
    std::string high;
    for (int c = 0x80; c <= 0xFF; ++c) high.push_back(static_cast<char>(c));
    std::string name = write("high", high);
    fill_from_file(screen_page(), 1920, name.c_str(), text_filter::none, 0x70);
    expect_page(high, 0x70, "filter 0");
    for (int filter = 1; filter <= 8; ++filter) {
        // The end of a file leaves characters alone, so the high bytes from the fill before would
        // otherwise still be there.
        clear_screen();
        fill_from_file(screen_page(), 1920, name.c_str(), static_cast<text_filter>(filter), 0x70);
        expect_page("", 0x70, "filter " + std::to_string(filter));
    }
}

TEST_F(file_page, what_cannot_be_opened_gives_a_blank_page_in_the_page_attribute) {
    // Nothing ever writes to this FIFO, so a plain blocking open for reading would wait here for
    // good.
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    fs::create_directory(path("dir"));
    const std::string names[] = {path("gone"), path("dir"), path("fifo"), "/dev/null", ""};
    for (const auto& name : names) {
        clear_screen();
        fill_from_file(screen_page(), 1920, name.c_str(), text_filter::none, 0x4F);
        expect_page("", 0x4F, "'" + name + "'");
    }
}

TEST_F(file_page, a_file_that_has_gone_since_it_was_named) {
    std::string name = write("soon_gone", "abc");
    fs::remove(name);
    fill_from_file(screen_page(), 1920, name.c_str(), text_filter::none, 0x70);
    expect_page("", 0x70, "gone");
}

TEST_F(file_page, an_early_end_gives_the_attribute_and_keeps_the_characters) {
    // Three zones in eight cells: 0 and 1 take the file's characters and the attribute, 2 to 5
    // keep their '#' but take the attribute, and 6 and 7 lie past the count and keep both.
    test_page page(std::string(8, '#'), 0x07);
    std::string name = write("short", "ab");
    fill_from_file(page.ref(), 6, name.c_str(), text_filter::none, 0x2E);
    EXPECT_EQ(page.chars(), "ab######");
    EXPECT_EQ(page.attributes(), std::string(6, '\x2E') + "\x07\x07");
}

TEST_F(file_page, a_file_longer_than_the_page_fills_it_and_no_more) {
    std::string text;
    for (int i = 0; i < 5000; ++i) text.push_back(static_cast<char>('a' + i % 26));
    std::string name = write("long", text);
    fill_from_file(screen_page(), 1920, name.c_str(), text_filter::lowercase, 0x70);
    expect_page(text.substr(0, 1920), 0x70, "long file");
    EXPECT_EQ(peek_video(2 * 1920), ' ');  // row 24 untouched
    EXPECT_EQ(peek_video(2 * 1920 + 1), 0x07);
}

TEST_F(file_page, rejected_bytes_are_read_through_to_what_follows) {
    // Sparse: 64 MiB of NULs, then the text.
    std::string name = path("sparse");
    {
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        // Writing at 64 MiB leaves a hole before the text that reads as zeros. The '9' is no
        // letter, so only "Zz" is expected.
        ASSERT_EQ(::pwrite(fd, "Zz9", 3, 64l << 20), 3);
        ::close(fd);
    }
    fill_from_file(screen_page(), 1920, name.c_str(), text_filter::alphabetic, 0x70);
    expect_page("Zz", 0x70, "sparse");
}

TEST_F(file_page, a_huge_file_stops_when_the_page_is_full) {
    std::string name = path("huge");
    {
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        // The long long constant keeps the shift from overflowing a 32-bit int. The result is
        // stored so that the descriptor is closed before the skip leaves the test.
        bool sized = ::ftruncate(fd, 4ll << 30) == 0;
        ::close(fd);
        if (!sized) GTEST_SKIP() << "no room for a sparse 4 GiB file";
    }
    fill_from_file(screen_page(), 1920, name.c_str(), text_filter::none, 0x70);
    expect_page(std::string(1920, '\0'), 0x70, "huge");
}

// The reader by itself: what it delivers must not depend on where the blocks
// of the buffered reads fall.
std::string read_all(const std::string& name, std::size_t block_size) {
    text_file_reader reader(name.c_str(), block_size);
    std::string delivered;
    // The end is a negative value, so a NUL byte, which is 0, is delivered and does not end the
    // loop.
    for (int c = reader.next(); c >= 0; c = reader.next())
        delivered.push_back(static_cast<char>(c));
    return delivered;
}

TEST_F(file_page, delivered_bytes_do_not_depend_on_the_block_size) {
    const std::pair<std::string, std::string> cases[] = {
        {"\r\n\r\n",         "\n\n"   },
        {"\r\r\n\r",         "\r\n\r" },
        {"x\r\n",            "x\n"    },
        {"\r\x1A\n",         "\r"     },
        {"ab\r\ncd\x1A\r\n", "ab\ncd" },
        {"\n\r\rx",          "\n\r\rx"},
    };
    for (const auto& [bytes, delivered] : cases) {
        std::string name = write("blocks", bytes);
        // Small blocks split the pairs: at size 2, "x\r\n" has its CR at the end of one block and
        // its LF at the start of the next, and must still give "x\n".
        for (std::size_t block : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{0}})
            EXPECT_EQ(read_all(name, block), delivered) << "block " << block;
    }
}

TEST_F(file_page, skipping_unwanted_bytes_stops_at_cr_and_ctrl_z) {
    std::array<std::uint8_t, 256> wanted{};
    // CR and Ctrl-Z have to be marked even when no filter wants them: if they were skipped, next()
    // could neither join a CR LF nor see the end of the text.
    wanted['\r'] = wanted[0x1A] = wanted['k'] = 1;
    std::string name = write("skip", std::string(10, '.') + "\r\n" + "..k..\x1A" + "k");
    for (std::size_t block : {std::size_t{1}, std::size_t{4}, std::size_t{0}}) {
        text_file_reader reader(name.c_str(), block);
        std::string delivered;
        // The ten dots are passed over, then next() starts at the CR and gives the LF, though LF
        // itself is not marked. Then comes the first 'k'; the Ctrl-Z ends the text, so the last
        // 'k' is not delivered.
        while (reader.skip_unwanted(wanted)) {
            int c = reader.next();
            if (c < 0) break;
            delivered.push_back(static_cast<char>(c));
        }
        EXPECT_EQ(delivered, "\nk") << "block " << block;
    }
}

}  // namespace
}  // namespace ravelbox
