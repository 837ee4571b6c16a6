// What the file services open: only a regular file, and nothing else is ever
// opened to find that out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "pc/services/files.h"
#include "support/temp_folder.h"

namespace ravelbox {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class files : public ::testing::Test {
  protected:
    std::string path(const char* name) const { return folder.path(name); }

    temp_folder folder;
};

// A writer waiting in open(2) on a FIFO goes on only when a reader opens it;
// refusing the name must leave it waiting (and never hand it a broken pipe).
TEST_F(files, a_fifo_is_refused_without_being_opened) {
    const std::string fifo = path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<bool> writer_opened{false};
    std::thread writer([&] {
        int fd = ::open(fifo.c_str(), O_WRONLY);  // waits for a reader
        writer_opened = true;
        if (fd >= 0) ::close(fd);
    });
    std::this_thread::sleep_for(50ms);  // the writer is in open by now
    EXPECT_EQ(open_file(fifo.c_str()), -1);
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(writer_opened.load()) << "the FIFO was opened";

    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // lets the writer go
    writer.join();
    ::close(reader);
}

TEST_F(files, only_a_regular_file_opens) {
    const std::string file = folder.write("file", "");
    fs::create_directory(path("dir"));
    fs::create_symlink(file, path("link"));

    for (const std::string& good : {file, path("link")}) {
        int handle = open_file(good.c_str());
        EXPECT_GE(handle, 0) << good;
        close_file(handle);
    }
    for (const std::string& bad : {path("dir"), path("none"), std::string("/dev/null")})
        EXPECT_EQ(open_file(bad.c_str()), -1) << bad;
}

}  // namespace
}  // namespace ravelbox
