#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/program.h"
#include "support/spine_fixture.h"

namespace ravelbox {
namespace {

class command_line : public spine_test {
  protected:
    // Runs the program with these arguments until it ends; the exit code.
    int run(std::vector<std::string> args) {
        std::vector<char*> argv;
        std::string name = "ravelbox";
        argv.push_back(name.data());
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        try {
            run_program(static_cast<int>(argv.size() - 1), argv.data());
        } catch (const headless_exit& e) {
            return e.code;
        }
        return -1;
    }
};

// Answered on standard output, whatever the display: the screen is never
// touched, and the answer goes to a pipe as well as to a terminal.
TEST_F(command_line, help_and_version_answer_without_the_screen) {
    struct case_ {
        const char* argument;
        const char* answer;
    };
    for (case_ c : {
             case_{"--help",    usage_text  },
             {"-h",        usage_text  },
             {"--version", version_text},
    }) {
        for (display_adapter adapter : {display_adapter::vga, display_adapter::monochrome}) {
            machine.adapter_kind = adapter;
            machine.output.clear();
            EXPECT_EQ(run({c.argument, "ignored"}), 0) << c.argument;
            EXPECT_EQ(machine.output, c.answer) << c.argument;
            EXPECT_EQ(machine.mode_sets, 0) << c.argument;
        }
    }
}

TEST_F(command_line, the_usage_names_the_keys_the_exit_codes_and_the_manual) {
    const std::string usage = usage_text;
    for (const char* part :
         {"Usage: ravelbox", "Up, Down", "Enter", "Ctrl-C", "Ctrl-Z", "Exit status",
          "Requires EGA or VGA display.", "Can't set video mode 3.", "128+N", "man ravelbox"})
        EXPECT_NE(usage.find(part), std::string::npos) << part;
    for (std::size_t line = 0, end = 0; line < usage.size(); line = end + 1) {
        end = usage.find('\n', line);
        EXPECT_LE(end - line, 79u) << usage.substr(line, end - line);
    }
    EXPECT_EQ(std::string(version_text).rfind("ravelbox ", 0), 0u);
}

// Any other argument, an option-like one or the help word later on the line,
// still starts the program without the title.
TEST_F(command_line, every_other_argument_starts_the_program) {
    for (const char* argument : {"x", "--helpful", "-H", "--", "-"}) {
        machine.output.clear();
        machine.press(enter);  // EXIT at the first menu
        EXPECT_EQ(run({argument, "--help"}), 0) << argument;
        EXPECT_EQ(machine.output, "") << argument;
        EXPECT_EQ(machine.mode_sets, 1) << argument;
        machine.mode_sets = 0;
    }
}

}  // namespace
}  // namespace ravelbox
