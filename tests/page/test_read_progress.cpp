// A long read tells its progress: after every block, the bytes read so far,
// up to the whole file; a fill that is told fills the page as one that is not.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "page/page_sources.h"
#include "page/text_file.h"
#include "support/pc_fixture.h"
#include "support/temp_folder.h"

namespace ravelbox {
namespace {

class read_progress_test : public pc_test {
  protected:
    void write_file(const std::string& bytes) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
    }
    std::string page_text() const {
        std::string text;
        for (int cell = 0; cell < page_cells; ++cell)
            text.push_back(static_cast<char>(peek_video(2 * cell)));
        return text;
    }

    std::vector<std::uint64_t> told;
    const read_progress progress{
        [](void* context, std::uint64_t bytes_read) {
            static_cast<std::vector<std::uint64_t>*>(context)->push_back(bytes_read);
        },
        &told};
    temp_folder folder;
    std::string path = folder.path("file");
};

TEST_F(read_progress_test, tells_the_bytes_read_after_every_block) {
    constexpr std::size_t block = text_file_reader::buffer_size;
    write_file(std::string(2 * block + 100, 'x'));
    text_file_reader file(path.c_str(), block, nullptr, &progress);
    while (file.next() >= 0) {
    }
    EXPECT_EQ(told, (std::vector<std::uint64_t>{block, 2 * block, 2 * block + 100}));
}

// Mostly NULs, the letters far apart: the fill reads the whole file, and the
// page is the same told or not.
TEST_F(read_progress_test, a_fill_told_of_its_progress_fills_the_same_page) {
    const std::size_t gap = 3 * text_file_reader::buffer_size;
    write_file(std::string(gap, '\0') + "ab" + std::string(gap, '\0') + "c");
    fill_from_file(screen_page(), page_cells, path.c_str(), text_filter::alphabetic, 0x70);
    const std::string untold = page_text();
    EXPECT_EQ(untold.substr(0, 3), "abc");
    fill_from_file(screen_page(), page_cells, path.c_str(), text_filter::alphabetic, 0x70,
                   &progress);
    EXPECT_EQ(page_text(), untold);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), 2 * gap + 3);
    for (std::size_t k = 1; k < told.size(); ++k) EXPECT_GT(told[k], told[k - 1]);
}

}  // namespace
}  // namespace ravelbox
