// Files that are not plain text files, and names a shell would mangle, at the
// file-name prompt and when a run fills the page: each gives the one message or
// a blank page, never a hang, a command run or a byte read from a device.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "page/page_sources.h"
#include "support/spine_fixture.h"
#include "support/temp_folder.h"
#include "ui/file_prompt.h"

namespace ravelbox {
namespace {

namespace fs = std::filesystem;

// A scratch folder holding one of each kind of thing a name can point at.
class bad_files : public spine_test {
  protected:
    bad_files() {
        root = folder.path();
        EXPECT_EQ(mkfifo((root / "fifo").c_str(), 0600), 0);
        socket_fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::string socket_path = (root / "socket").string();
        socket_path.copy(address.sun_path, sizeof address.sun_path - 1);
        EXPECT_EQ(bind(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(socket_fd, 1), 0);
        fs::create_directory(root / "dir");
        saved_cwd = fs::current_path();
        fs::current_path(root);
    }
    ~bad_files() override {
        fs::current_path(saved_cwd);
        close(socket_fd);
    }

    void make_file(const std::string& file, const std::string& bytes) {
        int fd = open((root / file).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0) << file;
        ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(fd);
    }

    // A name of exactly `length` characters inside the scratch folder.
    std::string path_of_length(std::size_t length) const {
        std::string path = root.string() + "/";
        return path + std::string(length - path.size(), 'n');
    }

    static std::string help_line() {
        std::string text = headless_machine::row_text(23, 0, 79);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    static std::string cannot_open(const std::string& name) {
        std::string message = "Can't open " + name + ".  Reenter name, or ENTER to cancel. ";
        if (message.size() >= 80) message = "..." + message.substr(message.size() - 76);
        return message.substr(0, message.find_last_not_of(' ') + 1);
    }

    temp_folder folder;  // first: made before, removed after what uses it
    fs::path root;
    fs::path saved_cwd;
    int socket_fd = -1;
    char name[file_name_size] = "";
};

TEST_F(bad_files, the_prompt_refuses_what_is_not_a_regular_file) {
    const char* const refused[] = {"fifo",      "socket",   "dir", "/dev/zero",
                                   "/dev/null", "/dev/tty", "",    "/"};
    for (const char* bad : refused) {
        if (bad[0] == '\0') continue;  // an empty line would cancel
        SCOPED_TRACE(bad);
        machine.type(std::string(bad) + "\r");
        machine.then([bad] { EXPECT_EQ(help_line(), cannot_open(bad)); });
    }
    machine.press(enter);
    EXPECT_EQ(prompt_file_name(name), 0);
    EXPECT_EQ(machine.bells, 0);
}

TEST_F(bad_files, names_are_paths_never_shell_words) {
    struct case_ {
        const char* typed;
        const char* file;  // the file that exists, or nullptr for none
    };
    const case_ cases[] = {
        {"with space.txt",  "with space.txt" },
        {"it's \"q\".txt",  "it's \"q\".txt" },
        {"$(touch pwned)",  "$(touch pwned)" },
        {"`touch pwned`",   "`touch pwned`"  },
        {"-rf",             "-rf"            },
        {"--help",          "--help"         },
        {"*",               nullptr          },
        {"~",               nullptr          },
        {"$HOME",           nullptr          },
        {"a;touch pwned",   nullptr          },
        {" leading-space",  " leading-space" },
        {"trailing-space ", "trailing-space "},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.typed);
        if (c.file) make_file(c.file, "x");
        machine.type(std::string(c.typed) + "\r");
        if (c.file) {
            EXPECT_EQ(prompt_file_name(name), 1);
            EXPECT_STREQ(name, c.typed);
        } else {
            machine.then([&c] { EXPECT_EQ(help_line(), cannot_open(c.typed)); });
            machine.press(enter);
            EXPECT_EQ(prompt_file_name(name), 0);
        }
    }
    EXPECT_FALSE(fs::exists(root / "pwned"));
    EXPECT_EQ(machine.bells, 0);
}

TEST_F(bad_files, a_name_ending_in_a_line_feed_cannot_be_typed) {
    // Line feed ends the line as Enter does, so "nl" is what gets opened.
    make_file("nl\n", "x");
    machine.type("nl\n");
    machine.then([] { EXPECT_EQ(help_line(), cannot_open("nl")); });
    machine.type("nl\n\n");
    machine.then([] { EXPECT_EQ(help_line(), cannot_open("nl")); });
    machine.press(enter);
    EXPECT_EQ(prompt_file_name(name), 0);
}

TEST_F(bad_files, long_names_hold_79_characters_and_the_rest_ring) {
    struct case_ {
        std::size_t length;  // characters typed
        bool exists;         // a file of the first 79 of them exists
    };
    const case_ cases[] = {
        {79,  true },
        {79,  false},
        {80,  true },
        {80,  false},
        {200, false},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.length);
        machine.bells = 0;
        std::string typed = path_of_length(c.length);
        std::string kept = typed.substr(0, 79);
        if (c.exists) {
            make_file(fs::path(kept).filename().string(), "x");
        } else {
            fs::remove(kept);
        }
        machine.type(typed + "\r");
        if (c.exists) {
            EXPECT_EQ(prompt_file_name(name), 1);
        } else {
            machine.then([kept] { EXPECT_EQ(help_line(), cannot_open(kept)); });
            machine.press(enter);
            EXPECT_EQ(prompt_file_name(name), 0);
        }
        EXPECT_EQ(machine.bells, static_cast<int>(c.length) - 79);
        // The echo never runs past the screen's row 3.
        EXPECT_EQ(headless_machine::row_text(4), std::string(80, ' '));
    }
}

// What a run puts into the page from a name, with the page first full of 'x'.
std::string page_from(const char* file_name, int filter, std::uint8_t attribute = 0x70) {
    for (int cell = 0; cell < page_cells; ++cell) {
        poke_video(2 * cell, 'x');
        poke_video(2 * cell + 1, 0x07);
    }
    fill_from_file(screen_page(), page_cells, file_name, static_cast<text_filter>(filter),
                   attribute);
    std::string text;
    for (int cell = 0; cell < page_cells; ++cell) {
        EXPECT_EQ(peek_video(2 * cell + 1), attribute) << cell;
        text.push_back(static_cast<char>(peek_video(2 * cell)));
    }
    return text;
}

TEST_F(bad_files, a_run_from_what_cannot_be_opened_gives_the_attribute_alone) {
    make_file("gone", "abc");
    fs::remove(root / "gone");  // named at the prompt, deleted before the run
    const char* const unreadable[] = {"fifo",         "socket",    "dir",  "/dev/zero",
                                      "/dev/urandom", "/dev/null", "gone", "/no/such/file"};
    for (const char* bad : unreadable) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(page_from(bad, 0), std::string(page_cells, 'x'));
    }
}

TEST_F(bad_files, every_byte_value_reaches_the_page_only_through_its_filter) {
    std::string all;
    for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
    make_file("all", all);
    // Ctrl-Z (0x1A) ends a text file: only 0x00 to 0x19 are ever delivered.
    struct case_ {
        int filter;
        std::string shown;
    };
    std::string low;
    for (int c = 0; c < 0x1A; ++c) low.push_back(static_cast<char>(c));
    const case_ cases[] = {
        {0, low}, // NUL and the control characters included
        {1, "" },
        {4, "" },
        {5, "" },
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.filter);
        std::string page = page_from("all", c.filter);
        EXPECT_EQ(page.substr(0, c.shown.size()), c.shown);
        EXPECT_EQ(page.substr(c.shown.size()), std::string(page_cells - c.shown.size(), 'x'));
    }

    // Without the Ctrl-Z every value comes through filter 0, in file order.
    std::string no_eof = all;
    no_eof.erase(0x1A, 1);
    make_file("all-but-eof", no_eof + no_eof);
    std::string page = page_from("all-but-eof", 0);
    EXPECT_EQ(page.substr(0, 255), no_eof);
    EXPECT_EQ(page.substr(255, 255), no_eof);
}

TEST_F(bad_files, nul_bytes_are_characters_like_any_other) {
    make_file("nuls", std::string("a\0b\0\0c", 6) + std::string(3000, '\0'));
    std::string page = page_from("nuls", 0);
    EXPECT_EQ(page.substr(0, 6), std::string("a\0b\0\0c", 6));
    EXPECT_EQ(page.substr(6), std::string(page_cells - 6, '\0'));
    EXPECT_EQ(page_from("nuls", 3), "abc" + std::string(page_cells - 3, 'x'));
}

TEST_F(bad_files, a_sparse_file_past_4_gib_is_read_to_its_end) {
    // 4 GiB of holes (zeros) and then four digits: the numeric filter passes over
    // every zero and finds the digits behind the 32-bit offsets.
    // Held in memory, and named through the test's own descriptor, where the
    // system can: a disk's file system takes many seconds to read back 4 GiB
    // of holes, memory a fraction of one.
#ifdef __linux__
    const int fd = memfd_create("sparse", MFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::string sparse = "/proc/self/fd/" + std::to_string(fd);
#else
    const std::string sparse = (root / "sparse").string();
    const int fd = open(sparse.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
#endif
    ASSERT_EQ(pwrite(fd, "1234", 4, off_t{1} << 32), 4);
    EXPECT_EQ(page_from(sparse.c_str(), 4), "1234" + std::string(page_cells - 4, 'x'));
    EXPECT_EQ(page_from(sparse.c_str(), 0), std::string(page_cells, '\0'));  // full at once
    close(fd);
}

}  // namespace
}  // namespace ravelbox
