// The command line: what each command takes, and every mistake refused with
// one line that says what is wrong before any work starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lab/command_line.h"

namespace ravelbox::lab {
namespace {

std::string parse(std::vector<const char*> args, lab_options& o) {
    args.insert(args.begin(), "ravelbox-lab");
    return parse_arguments(static_cast<int>(args.size()), args.data(), o);
}

TEST(lab_command_line, takes_each_commands_options) {
    lab_options o;
    ASSERT_EQ(parse({"compare", "--routine", "bubble sort", "--routine=heap_sort", "--page", "3",
                     "--filter", "numeric", "--count=100", "--format", "json", "-o", "out.json"},
                    o),
              "");
    EXPECT_EQ(o.command, lab_command::compare);
    ASSERT_EQ(o.routines.size(), 2u);
    EXPECT_STREQ(o.routines[1]->name, "heapsort");
    EXPECT_EQ(o.choice.random_page, 3);
    EXPECT_EQ(o.choice.filter, text_filter::numeric);
    EXPECT_EQ(o.count, 100);
    EXPECT_EQ(o.format, figures_format::json);
    EXPECT_EQ(o.output, "out.json");

    o = {};
    ASSERT_EQ(parse({"growth", "--plot", "g.svg", "--measure", "stores"}, o), "");
    EXPECT_EQ(o.counts, (std::vector<int>{16, 32, 64, 128, 256, 512, 1024, 1920}));
    EXPECT_EQ(o.routines.size(), std::size_t{algorithm_count});
    EXPECT_EQ(o.format, figures_format::csv);
    EXPECT_EQ(o.measure, growth_measure::stores);

    o = {};
    ASSERT_EQ(parse({"trace", "Shell's sort #1", "--limit", "10", "--break-at", "3", "--format",
                     "csv", "--filter", "no filter"},
                    o),
              "");
    EXPECT_STREQ(o.routines.at(0)->code_name, "shell_sort_1");
    EXPECT_EQ(o.limit, 10);
    EXPECT_EQ(o.break_at, 3);
    EXPECT_EQ(o.trace_as, trace_format::csv);

    o = {};
    ASSERT_EQ(parse({"record", "bubble_sort", "--slow", "32", "--max-seconds", "90.5", "-o",
                     "b.cast", "--file", "notes.txt"},
                    o),
              "");
    EXPECT_EQ(o.label, 32);
    EXPECT_DOUBLE_EQ(o.max_seconds, 90.5);
    EXPECT_EQ(o.choice.file, "notes.txt");
}

struct refusal {
    std::vector<const char*> args;
    const char* says;  // the start of the message
};

// clang-format off
const refusal refusals[] = {
    {{},                                             "no command given"},
    {{"sort"},                                       "no command \"sort\""},
    {{"compare", "--count", "1"},                    "--count takes a number from 2 to 1920, not \"1\""},
    {{"compare", "--count", "1921"},                 "--count takes a number from 2 to 1920"},
    {{"trace", "bubble_sort", "--count", "ten"},     "--count takes a number from 2 to 1920"},
    {{"compare", "--page", "0"},                     "--page takes a number from 1"},
    {{"compare", "--page", "-2"},                    "--page takes a number from 1"},
    {{"compare", "--filter", "digits"},              "no filter \"digits\"; the filters are: no filter,"},
    {{"compare", "--format", "yaml"},                "no format \"yaml\" for compare"},
    {{"growth", "--format", "table"},                "no format \"table\" for growth"},
    {{"trace", "quicksort", "--format", "json"},     "no format \"json\" for trace"},
    {{"compare", "--routine", "bogo sort"},          "no routine is called \"bogo sort\"; the fourteen are:\n  radix exchange"},
    {{"trace", "bogo"},                              "no routine is called \"bogo\""},
    {{"trace"},                                      "trace takes one routine"},
    {{"record", "quicksort"},                        "record needs the file to write: -o FILE.cast"},
    {{"record", "quicksort", "-o", "q.cast", "--slow", "3"}, "--slow takes a slow motion label"},
    {{"record", "quicksort", "-o", "q.cast", "--max-seconds", "0"}, "--max-seconds takes a number of seconds above 0"},
    {{"compare", "--slow", "2"},                     "--slow is not an option of compare"},
    {{"compare", "--page", "2", "--file", "x"},      "--page and --file name two different pages"},
    {{"growth", "--measure", "time"},                "--measure is for the plot"},
    {{"growth", "--counts", "16,,32"},               "--counts takes numbers from 2 to 1920"},
    {{"compare", "--count"},                         "--count needs a value"},
    {{"compare", "bubble_sort"},                     "\"bubble_sort\" is not an option of compare"},
    {{"sort\nme"},                                   "no command \"sort\\nme\""},
    {{"compare", "--filter", "\x1b[2J"},             "no filter \"\\x1b[2J\""},
    {{"trace", "bubble\r"},                          "no routine is called \"bubble\\x0d\""},
};
// clang-format on

TEST(lab_command_line, refuses_mistakes_with_a_message_that_says_what_is_wrong) {
    for (const refusal& r : refusals) {
        lab_options o;
        const std::string message = parse(r.args, o);
        EXPECT_EQ(message.rfind(r.says, 0), 0u) << "got: " << message;
        // One line, but for the list of routines that follows a wrong name.
        if (message.find("the fourteen are") == std::string::npos) {
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
}

TEST(lab_command_line, lists_every_routine_after_a_wrong_name) {
    lab_options o;
    const std::string message = parse({"record", "heap", "-o", "x.cast"}, o);
    for (const algorithm_row& row : algorithm_table) {
        EXPECT_NE(message.find(row.name), std::string::npos) << row.name;
        EXPECT_NE(message.find(row.code_name), std::string::npos) << row.code_name;
    }
}

TEST(lab_command_line, help_and_version_win_over_the_rest) {
    lab_options o;
    EXPECT_EQ(parse({"--help"}, o), "");
    EXPECT_TRUE(o.help);
    o = {};
    EXPECT_EQ(parse({"record", "--help"}, o), "");
    EXPECT_TRUE(o.help);
    EXPECT_EQ(help_text(o.command).rfind("usage: ravelbox-lab record ROUTINE -o FILE.cast", 0), 0u);
    o = {};
    EXPECT_EQ(parse({"--version"}, o), "");
    EXPECT_TRUE(o.version);
}

}  // namespace
}  // namespace ravelbox::lab
