/*
 * Drives the file name prompt from a scripted keyboard and checks its result, the name it leaves
 * and the screen. Each test queues its keys first, with checks placed between them, and then calls
 * prompt_file_name, which works through the queue. The prompt returns 1 once a name opens and 0 on
 * an empty line, so a script whose names are refused must end with one more Enter.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "support/spine_fixture.h"
#include "support/temp_folder.h"
#include "ui/file_prompt.h"

namespace ravelbox {
namespace {

std::string trimmed_row(int row) {
    // On a blank row find_last_not_of gives npos, and adding 1 wraps it to 0, so the result is an
    // empty string.
    std::string text = headless_machine::row_text(row, 0, 79);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

class file_prompt : public spine_test {
  protected:
    char name[file_name_size] = "";
};

TEST_F(file_prompt, an_empty_line_returns_0) {
    machine.press(enter);
    EXPECT_EQ(prompt_file_name(name), 0);
    EXPECT_STREQ(name, "");
}

TEST_F(file_prompt, names_that_cannot_be_opened_are_asked_again) {
    temp_folder folder;
    const std::string dir = folder.path().string();
    const std::string fifo = folder.path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);  // opening it for reading must not wait for a writer
    // A missing path, a directory, a pipe and a device: the last three exist, so existence alone
    // must not be enough.
    const std::string refused[] = {"/no/such/file", dir, fifo, "/dev/null"};
    for (const std::string& bad : refused) {
        machine.type(bad + "\r");
        machine.then([bad] {
            std::string message = "Can't open " + bad + ".  Reenter name, or ENTER to cancel.";
            EXPECT_EQ(trimmed_row(23), message);
            EXPECT_EQ(headless_machine::attribute_at(23, 0), 0x17);
            // A second try starts from a blanked input area.
            EXPECT_EQ(headless_machine::row_text(2, 34, 44), std::string(44, ' '));
            EXPECT_EQ(headless_machine::attribute_at(2, 34), 0x17);
            EXPECT_EQ(headless_machine::attribute_at(2, 40), 0x00);
        });
    }
    // One call takes all four refusals; this Enter on an empty line ends it.
    machine.press(enter);
    EXPECT_EQ(prompt_file_name(name), 0);
}

TEST_F(file_prompt, a_long_name_keeps_the_end_of_the_message) {
    std::string bad = "/nonexistent/" + std::string(40, 'q');
    machine.type(bad + "\r");
    machine.then([bad] {
        std::string message = "Can't open " + bad + ".  Reenter name, or ENTER to cancel. ";
        ASSERT_GE(message.size(), 80u);
        // The message is 11 + 53 + 37 = 101 characters; the row shows three dots and the last 76,
        // which makes 79.
        EXPECT_EQ(headless_machine::row_text(23, 0, 79),
                  "..." + message.substr(message.size() - 76));
    });
    machine.press(enter);
    EXPECT_EQ(prompt_file_name(name), 0);
}

TEST_F(file_prompt, the_echo_is_readable_and_the_line_holds_79) {
    char path[] = "/tmp/ravelbox-echo-XXXXXX";
    // mkstemp creates the file as well, so the path typed below can be opened.
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    machine.type("abc");
    machine.then([] {
        EXPECT_EQ(headless_machine::row_text(2, 34, 3), "abc");
        EXPECT_EQ(headless_machine::attribute_at(2, 35), 0x17);  // light gray on blue
        // The input starts at column 34, and three characters put the cursor at 37.
        EXPECT_EQ(bios_cursor.column.load(), 37);
    });
    // Rubs out "abc", so that the path alone is entered.
    machine.type("\b\b\b");
    machine.type(path);
    machine.press(enter);
    EXPECT_EQ(prompt_file_name(name), 1);
    EXPECT_STREQ(name, path);
    unlink(path);

    machine.bells = 0;
    // Of 85 keys 79 fit and 6 ring; the first Enter submits the name, the second cancels.
    machine.type(std::string(85, 'z') + "\r\r");
    EXPECT_EQ(prompt_file_name(name), 0);  // cannot open, then the empty line
    EXPECT_EQ(machine.bells, 6);           // the keys past 79
}

// The name is typed and kept in code page 437 (é is 0x82) and opened by its
// UTF-8 spelling, the one the terminal showed; a file whose name holds the
// raw byte 0x82 is another file.
TEST_F(file_prompt, a_name_with_an_accent_opens_the_file_shown) {
    char dir[] = "/tmp/ravelbox-accent-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string shown = std::string(dir) + "/caf\xC3\xA9.txt";
    const std::string raw = std::string(dir) + "/raw\x82";
    for (const std::string& file : {shown, raw}) {
        int fd = ::open(file.c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    const std::string typed = std::string(dir) + "/caf\x82.txt";
    machine.type(typed + "\r");
    EXPECT_EQ(prompt_file_name(name), 1);
    // The caller gets the code page 437 bytes as typed, not the UTF-8 spelling used to open the
    // file.
    EXPECT_EQ(std::string(name), typed);

    // The file with the raw byte exists, so passing the typed bytes on unconverted would return 1
    // here.
    machine.type(std::string(dir) + "/raw\x82\r\r");
    EXPECT_EQ(prompt_file_name(name), 0)
        << "the name typed ends in an e acute, not in the byte 0x82";
    ::unlink(shown.c_str());
    ::unlink(raw.c_str());
    ::rmdir(dir);
}

}  // namespace
}  // namespace ravelbox
