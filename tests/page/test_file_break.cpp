// Ctrl-Break during the reading of a file stops the reading: the page keeps
// what was read and the rest gets the page attribute, as at the end of the
// file; the run then stops at its first checkpoint.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "page/page_sources.h"
#include "page/text_file.h"
#include "support/pc_fixture.h"
#include "support/temp_folder.h"

namespace ravelbox {
namespace {

using namespace std::chrono_literals;

constexpr text_filter numeric = text_filter::numeric;

class file_break : public pc_test {
  protected:
    file_break() : path(folder.path("file")), fd(::open(path.c_str(), O_RDWR | O_CREAT, 0600)) {}
    ~file_break() override { ::close(fd); }
    // What a run puts into the page, with the page first full of '.'.
    std::string page_from_file() const {
        for (int cell = 0; cell < page_cells; ++cell) {
            poke_video(2 * cell, '.');
            poke_video(2 * cell + 1, 0x07);
        }
        fill_from_file(screen_page(), page_cells, path.c_str(), numeric, 0x70);
        return page_text();
    }
    static std::string page_text() {
        std::string text;
        for (int cell = 0; cell < page_cells; ++cell) {
            EXPECT_EQ(peek_video(2 * cell + 1), 0x70) << cell;
            text.push_back(static_cast<char>(peek_video(2 * cell)));
        }
        return text;
    }

    temp_folder folder;
    std::string path;
    int fd;
};

// A digit in the first block and one in the second: a break already set
// still lets the first block be read, so that a page from a short file is
// whole; the second is never read.
TEST_F(file_break, a_break_ends_the_file_at_the_next_block) {
    std::string bytes = "1" + std::string(text_file_reader::buffer_size - 1, 'x') + "2";
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    EXPECT_EQ(page_from_file(), "12" + std::string(page_cells - 2, '.'));
    break_flag.store(1);
    EXPECT_EQ(page_from_file(), "1" + std::string(page_cells - 1, '.'));
}

// A terabyte of holes under a filter that admits none of it: minutes of
// reading, until the Ctrl-Break.
TEST_F(file_break, a_break_stops_a_read_that_would_go_on_for_minutes) {
    ASSERT_EQ(::pwrite(fd, "7", 1, 0), 1);
    ASSERT_EQ(::ftruncate(fd, off_t{1} << 40), 0);
    std::thread ctrl_break([] {
        std::this_thread::sleep_for(200ms);
        break_flag.store(1);
    });
    auto start = std::chrono::steady_clock::now();
    std::string page = page_from_file();
    auto took = std::chrono::steady_clock::now() - start;
    ctrl_break.join();
    EXPECT_LT(took, 10s);  // a bound, not a speed figure
    EXPECT_EQ(page, "7" + std::string(page_cells - 1, '.'));
}

}  // namespace
}  // namespace ravelbox
