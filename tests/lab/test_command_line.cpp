// The command line: what each command takes, and every mistake refused with
// one line that says what is wrong before any work starts.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "lab/command_line.h"

namespace ravelbox::lab {
namespace {

// Puts the program's name in front, as in a real argument list, so the tests write just what
// follows it. An empty result means the line was accepted; otherwise it is the message. The tests
// that parse several lines into one `o` set it back to {} where an earlier line's values would
// matter.
std::string parse(std::vector<const char*> args, lab_options& o) {
    args.insert(args.begin(), "ravelbox-lab");
    return parse_arguments(static_cast<int>(args.size()), args.data(), o);
}

TEST(lab_command_line, takes_each_commands_options) {
    lab_options o;
    // Mixes the two ways to give a value, "--count 100" and "--count=100", and the two ways to
    // name a routine: "bubble sort" as displayed and "heap_sort" as in the code.
    ASSERT_EQ(parse({"compare", "--routine", "bubble sort", "--routine=heap_sort", "--page", "3",
                     "--filter", "numeric", "--count=100", "--format", "json", "-o", "out.json"},
                    o),
              "");
    EXPECT_EQ(o.command, lab_command::compare);
    ASSERT_EQ(o.routines.size(), 2u);
    // Asked for by its code name, the routine is the same table row, whose display name is
    // "heapsort". The routines keep the order of the line.
    EXPECT_STREQ(o.routines[1]->name, "heapsort");
    EXPECT_EQ(o.choice.random_page, 3);
    EXPECT_EQ(o.choice.filter, text_filter::numeric);
    EXPECT_EQ(o.count, 100);
    EXPECT_EQ(o.format, figures_format::json);
    EXPECT_EQ(o.output, "out.json");

    o = {};
    ASSERT_EQ(parse({"growth", "--plot", "g.svg", "--measure", "stores"}, o), "");
    // Without --counts the sizes double from 16 to 1024 and end with 1920, the largest count
    // accepted.
    EXPECT_EQ(o.counts, (std::vector<int>{16, 32, 64, 128, 256, 512, 1024, 1920}));
    // No --routine on the line stands for all the algorithms.
    EXPECT_EQ(o.routines.size(), std::size_t{algorithm_count});
    EXPECT_EQ(o.format, figures_format::csv);
    EXPECT_EQ(o.measure, growth_measure::stores);

    o = {};
    // The display name may hold spaces, an apostrophe and a number sign, as long as it comes as
    // one argument. "no filter" is likewise an ordinary filter name.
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
    EXPECT_STREQ(o.slow->label, "32");
    // --slow takes the menu's label and finds its row: label 32 pauses by factor 16.
    EXPECT_EQ(o.slow->factor, 16);
    EXPECT_DOUBLE_EQ(o.max_seconds, 90.5);
    EXPECT_EQ(o.choice.file, "notes.txt");
}

// One refused command line, without the program's name, and how its message must begin.
struct refusal {
    std::vector<const char*> args;
    // Compared as a prefix, so a row may stop where the rest does not matter: the rows for --count
    // 1 and 1921 expect the same limits, but just the first also checks the value quoted back.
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
    {{"growth", "--format", "jsonl"},                "no format \"jsonl\" for growth; it writes csv, json or table"},
    {{"trace", "quicksort", "--format", "json"},     "no format \"json\" for trace"},
    {{"compare", "--routine", "bogo sort"},          "no routine is called \"bogo sort\"; the "},
    {{"trace", "bogo"},                              "no routine is called \"bogo\""},
    {{"trace"},                                      "trace takes one routine"},
    {{"record", "quicksort"},                        "record needs the file to write: -o FILE.cast"},
    {{"record", "quicksort", "-o", "q.cast", "--slow", "3"}, "--slow takes a slow motion label"},
    {{"record", "quicksort", "-o", "q.cast", "--max-seconds", "0"}, "--max-seconds takes a plain decimal number of seconds from 0.016667 (one frame), not \"0\""},
    {{"record", "quicksort", "-o", "q.cast", "--max-seconds", "1e-7"}, "--max-seconds takes a plain decimal"},
    {{"record", "quicksort", "-o", "q.cast", "--max-seconds", "1e3"}, "--max-seconds takes a plain decimal"},
    {{"record", "quicksort", "-o", "q.cast", "--max-seconds", " 5"}, "--max-seconds takes a plain decimal"},
    {{"record", "quicksort", "-o", "q.cast", "--max-seconds", "5 "}, "--max-seconds takes a plain decimal"},
    {{"record", "quicksort", "-o", "q.cast", "--max-seconds", "+5"}, "--max-seconds takes a plain decimal"},
    {{"record", "quicksort", "-o", "q.cast", "--max-seconds", "-5"}, "--max-seconds takes a plain decimal"},
    {{"record", "quicksort", "-o", "q.cast", "--max-seconds", "0x10"}, "--max-seconds takes a plain decimal"},
    {{"record", "quicksort", "-o", "q.cast", "--max-seconds", "inf"}, "--max-seconds takes a plain decimal"},
    {{"record", "quicksort", "-o", "q.cast", "--max-seconds", "nan"}, "--max-seconds takes a plain decimal"},
    {{"record", "quicksort", "-o", "q.cast", "--max-seconds", "5."}, "--max-seconds takes a plain decimal"},
    {{"record", "quicksort", "-o", "q.cast", "--max-seconds", ".5"}, "--max-seconds takes a plain decimal"},
    {{"record", "quicksort", "-o", "q.cast", "--max-seconds", "0.016666"}, "--max-seconds takes a plain decimal"},
    {{"record", "quicksort", "-o", "q.cast", "--max-seconds", "1234567890"}, "--max-seconds takes a plain decimal"},
    {{"record", "quicksort", "-o", "q.cast", "--max-seconds", ""}, "--max-seconds takes a plain decimal"},
    {{"compare", "--slow", "2"},                     "--slow is not an option of compare"},
    {{"compare", "--page", "2", "--file", "x"},      "--page and --file name two different pages"},
    {{"growth", "--measure", "time"},                "--measure is for the plot"},
    {{"growth", "--counts", "16,,32"},               "--counts takes numbers from 2 to 1920"},
    {{"compare", "--count"},                         "--count needs a value"},
    {{"compare", "bubble_sort"},                     "\"bubble_sort\" is not an option of compare"},
    {{"sort\nme"},                                   "no command \"sort\\nme\""},
    {{"compare", "--filter", "\x1b[2J"},             "no filter \"\\x1b[2J\""},
    {{"trace", "bubble\r"},                          "no routine is called \"bubble\\x0d\""},
    {{"compare", "--shape", "sorted"},               "no shape \"sorted\"; the shapes are random, ascending,"},
    {{"growth", "--seed", "3"},                      "--seed is for the shapes that draw at random: nearly-sorted and few-distinct"},
    {{"trace", "heapsort", "--shape", "organ-pipe", "--seed", "3"}, "--seed is for the shapes that draw"},
    {{"compare", "--shape", "few-distinct", "--seed", "4294967296"}, "--seed takes a number from 0 to 4294967295"},
    {{"compare", "--shape", "few-distinct", "--seed", "-1"}, "--seed takes a number from 0"},
    {{"record", "heapsort", "-o", "h.cast", "--shape", "ascending", "--page", "2"}, "--shape ascending makes the page; --page and --file"},
    {{"compare", "--file", "x", "--shape", "descending"}, "--shape descending makes the page"},
    {{"compare", "--shape", "descending", "--filter", "numeric"}, "--shape descending is printable characters only; --filter"},
    {{"html", "quicksort"},                          "html needs the file to write: -o FILE.html"},
    {{"html", "quicksort", "-o", "-"},               "html needs the file to write: -o FILE.html"},
    {{"html", "quicksort", "heapsort", "shuttle_sort", "bubble_sort", "treesort_3", "-o", "r.html"}, "html takes 4 routines at most, not 5"},
    {{"watch", "quicksort", "quicksort", "quicksort", "quicksort", "quicksort"}, "watch takes 4 routines at most, not 5"},
    {{"trace", "quicksort", "heapsort"},             "trace takes one routine"},
    {{"growth", "heapsort"},                         "\"heapsort\" is not an option of growth; name routines with --routine"},
    {{"watch", "--routine", "heapsort"},             "--routine is not an option of watch"},
    {{"watch", "-o", "w.txt"},                       "--output is not an option of watch"},
    {{"watch", "--format", "csv"},                   "--format is not an option of watch"},
    {{"growth", "--count", "100"},                   "--count is not an option of growth"},
    {{"record", "heapsort", "-o", "h.cast", "--count", "100"}, "--count is not an option of record"},
    {{"compare", "--pace", "program"},               "--pace is not an option of compare"},
    {{"watch", "--slow", "1"},                       "--slow takes a slow motion label: 2, 4, 8, 16 or 32, not \"1\""},
    {{"trace", "heap sorts"},                        "no routine is called \"heap sorts\""},
    {{"html", "bogo", "-o", "r.html"},               "no routine is called \"bogo\""},
    {{"html", "-o", "r.html", "--slow", "1"},        "--slow takes a slow motion label: 2, 4, 8, 16 or 32, not \"1\""},
    {{"html", "-o", "r.html", "--pace", "fast"},     "--pace takes program, operations or comparisons, not \"fast\""},
    {{"html", "-o", "r.html", "--shape", "wavy"},    "no shape \"wavy\""},
    {{"html", "-o", "r.html", "--limit", "3"},       "--limit is not an option of html"},
    {{"record", "quicksort", "-o", "q.cast", "--pace", "program"}, "--pace is not an option of record"},
    {{"sound", "quicksort"},                         "sound needs the file to write: -o FILE.wav"},
    {{"sound", "-o", "s.wav", "--speed", "x3"},      "--speed takes a speed from x1/16 to x4096, not \"x3\""},
    {{"sound", "-o", "s.wav", "--speed", "8192"},    "--speed takes a speed from x1/16 to x4096, not \"8192\""},
    {{"html", "-o", "r.html", "--speed", "x2"},      "--speed is not an option of html"},
};
// clang-format on

TEST(lab_command_line, html_races_the_routines_named_or_radix_exchange) {
    lab_options o;
    ASSERT_EQ(parse({"html", "quicksort", "heap_sort", "quicksort", "-o", "r.html", "--pace",
                     "operations", "--slow", "8", "--count", "300", "--shape", "few-distinct",
                     "--seed", "5"},
                    o),
              "");
    EXPECT_EQ(o.command, lab_command::html);
    // Three names were given, but quicksort twice, so two routines remain, and heap_sort moves up
    // to index 1.
    ASSERT_EQ(o.routines.size(), 2u);
    EXPECT_STREQ(o.routines[1]->code_name, "heap_sort");
    // Naming any routines for the race turns off the table of all, which the line without names
    // below turns on.
    EXPECT_FALSE(o.table_of_all);
    EXPECT_EQ(o.pace, watch_pace::operations);
    EXPECT_STREQ(o.slow->label, "8");
    EXPECT_EQ(o.count, 300);
    EXPECT_EQ(o.choice.seed, 5u);

    // None named: radix exchange, the program's default, at slow motion 2;
    // the table of every routine.
    o = {};
    ASSERT_EQ(parse({"html", "-o", "r.html"}, o), "");
    ASSERT_EQ(o.routines.size(), 1u);
    EXPECT_STREQ(o.routines[0]->code_name, "radix_exchange");
    EXPECT_TRUE(o.table_of_all);
    EXPECT_EQ(o.pace, watch_pace::program);
    EXPECT_STREQ(o.slow->label, "2");
}

TEST(lab_command_line, refuses_mistakes_with_a_message_that_says_what_is_wrong) {
    for (const refusal& r : refusals) {
        lab_options o;
        const std::string message = parse(r.args, o);
        EXPECT_EQ(message.rfind(r.says, 0), 0u) << "got: " << message;
        // One line, but for the list of routines that follows a wrong name.
        if (message.find(std::string("; the ") + algorithm_count_word + " are:\n") ==
            std::string::npos) {
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
}

TEST(lab_command_line, takes_a_shape_and_its_seed_for_every_command) {
    for (const char* command : {"compare", "growth", "trace", "record"}) {
        lab_options o;
        // 4294967295 is the largest seed, the top of an unsigned 32-bit number; the refusals
        // include the next one, 4294967296. A seed needs a shape that draws at random, which
        // nearly-sorted does.
        std::vector<const char*> args = {command, "--shape", "nearly-sorted", "--seed",
                                         "4294967295"};
        // These two cannot do without a routine, and record also needs a file to write. compare
        // and growth run as they are.
        if (std::string(command) == "trace" || std::string(command) == "record")
            args.insert(args.end(), {"heapsort", "-o", "x"});
        ASSERT_EQ(parse(args, o), "") << command;
        EXPECT_STREQ(o.choice.shape->name, "nearly-sorted");
        EXPECT_EQ(o.choice.seed, 4294967295u);
    }
    // The default: the program's random page, its filter still taken.
    lab_options o;
    // The shape "random" goes together with --page and --filter, which "descending" in the
    // refusals does not.
    ASSERT_EQ(parse({"compare", "--shape", "random", "--page", "4", "--filter", "numeric"}, o), "");
    EXPECT_FALSE(shaped(o.choice));
    EXPECT_EQ(o.choice.random_page, 4);
    o = {};
    ASSERT_EQ(parse({"compare"}, o), "");
    // The shape is set even when the line does not name one, so it can be read without a check for
    // null.
    EXPECT_STREQ(o.choice.shape->name, "random");
}

TEST(lab_command_line, max_seconds_takes_a_plain_decimal_from_one_frame) {
    // The lowest value is one frame, 0.016667; 0.016666 is among the refusals. Zeros in front are
    // allowed and do not mean octal: 007.250 is 7.25. Nine digits are the longest number here, and
    // the refusals hold one of ten. They also show that a point needs digits on both sides: "5."
    // and ".5" are turned down.
    const std::pair<const char*, double> taken[] = {
        {"0.016667",  0.016667   },
        {"1",         1.0        },
        {"90.5",      90.5       },
        {"007.250",   7.25       },
        {"999999999", 999999999.0}
    };
    for (const auto& [text, seconds] : taken) {
        lab_options o;
        ASSERT_EQ(parse({"record", "heapsort", "-o", "h.cast", "--max-seconds", text}, o), "")
            << text;
        EXPECT_DOUBLE_EQ(o.max_seconds, seconds) << text;
    }
}

TEST(lab_command_line, counts_are_measured_in_increasing_order_each_once) {
    lab_options o;
    // Five counts, of which 16 and 1920 come twice, leave three, sorted upwards whatever the order
    // on the line.
    ASSERT_EQ(parse({"growth", "--counts", "1920,16,512,16,1920"}, o), "");
    EXPECT_EQ(o.counts, (std::vector<int>{16, 512, 1920}));
    o = {};
    ASSERT_EQ(parse({"growth", "--counts=300"}, o), "");
    EXPECT_EQ(o.counts, (std::vector<int>{300}));
}

TEST(lab_command_line, a_routine_named_twice_runs_once) {
    lab_options o;
    // Two routines under four spellings. Repeats are found by the routine and not by the text, so
    // "heapsort" and "heap_sort" count as one.
    ASSERT_EQ(parse({"growth", "--routine", "heapsort", "--routine", "bubble_sort", "--routine",
                     "heap_sort", "--routine", "bubble sort"},
                    o),
              "");
    ASSERT_EQ(o.routines.size(), 2u);
    // The first mention sets the place: the routines keep the order of the line, unlike the counts
    // of growth, which are sorted.
    EXPECT_STREQ(o.routines[0]->code_name, "heap_sort");
    EXPECT_STREQ(o.routines[1]->code_name, "bubble_sort");
    // The lesson page's race, too: one panel for a routine named twice.
    o = {};
    ASSERT_EQ(parse({"html", "heapsort", "bubble_sort", "heap_sort", "-o", "race.html"}, o), "");
    ASSERT_EQ(o.routines.size(), 2u);
    EXPECT_STREQ(o.routines[0]->code_name, "heap_sort");
    EXPECT_STREQ(o.routines[1]->code_name, "bubble_sort");
}

// Within an 80-column terminal: every line of every command's --help.
TEST(lab_command_line, every_help_fits_80_columns) {
    std::vector<lab_command> commands = lab_commands();
    ASSERT_EQ(commands.size(), 8u);
    commands.insert(commands.begin(), lab_command::none);
    for (lab_command command : commands) {
        const std::string text = help_text(command);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n');
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = text.find('\n', start);
            const std::string line = text.substr(start, end - start);
            EXPECT_LE(line.size(), 80u) << "\"" << line << "\"";
            start = end + 1;
        }
    }
    // The filters are listed from their rows, every one of them.
    const std::string general = help_text(lab_command::none);
    for (const filter_row& row : filter_table)
        EXPECT_NE(general.find(row.name), std::string::npos) << row.name;
}

TEST(lab_command_line, lists_every_routine_after_a_wrong_name) {
    lab_options o;
    const std::string message = parse({"record", "heap", "-o", "x.cast"}, o);
    EXPECT_EQ(message.rfind(std::string("no routine is called \"heap\"; the ") +
                                algorithm_count_word + " are:\n  radix exchange",
                            0),
              0u)
        << message;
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
    // Without --help this line would be refused, as it names neither a routine nor a file to
    // write.
    EXPECT_EQ(parse({"record", "--help"}, o), "");
    EXPECT_TRUE(o.help);
    // The command read before --help is kept, so the help shown is that of record and not the
    // general one.
    EXPECT_EQ(help_text(o.command).rfind("usage: ravelbox-lab record ROUTINE -o FILE.cast", 0), 0u);
    o = {};
    EXPECT_EQ(parse({"--version"}, o), "");
    EXPECT_TRUE(o.version);
}

// The two options that take no value: each is its command's own.
TEST(lab_command_line, wide_and_force_are_flags_of_their_commands) {
    lab_options o;
    // The flag stands directly before another option: if it took a value, it would swallow
    // "--count", and the count of 50 would not arrive.
    ASSERT_EQ(parse({"compare", "--wide", "--count", "50"}, o), "");
    EXPECT_TRUE(o.wide);
    EXPECT_EQ(o.count, 50);
    o = {};
    ASSERT_EQ(parse({"trace", "heapsort", "--force", "--format", "text"}, o), "");
    EXPECT_TRUE(o.force);
    EXPECT_EQ(o.trace_as, trace_format::text);
    o = {};
    // A flag of another command is refused by name, just like an option that takes a value.
    EXPECT_EQ(parse({"compare", "--force"}, o).rfind("--force is not an option of compare", 0), 0u);
    EXPECT_EQ(
        parse({"trace", "heapsort", "--wide"}, o).rfind("--wide is not an option of trace", 0), 0u);
    // The message lists the formats of trace alone; json and table, known to other commands, are
    // not among them.
    EXPECT_EQ(parse({"trace", "heapsort", "--format", "words"}, o),
              "no format \"words\" for trace; it writes jsonl, csv or text");
}

// A routine is named by its menu name or its code name in any case.
TEST(lab_command_line, names_routines_in_any_case) {
    const std::pair<const char*, const char*> names[] = {
        {"Quicksort",             "quicksort"            },
        {"HEAPSORT",              "heap_sort"            },
        {"Heap_Sort",             "heap_sort"            },
        {"BUBBLE SORT",           "bubble_sort"          },
        {"shell's SORT #1",       "shell_sort_1"         },
        {"singleton's algorithm", "singleton_sort"       },
        {"Median-Of-3 Quicksort", "median_of_3_quicksort"},
    };
    for (const auto& [name, code_name] : names) {
        const algorithm_row* row = find_routine(name);
        ASSERT_NE(row, nullptr) << name;
        EXPECT_STREQ(row->code_name, code_name) << name;
        lab_options o;
        ASSERT_EQ(parse({"trace", name}, o), "") << name;
        EXPECT_EQ(o.routines.at(0), row);
        o = {};
        ASSERT_EQ(parse({"compare", "--routine", name, "--routine", code_name}, o), "") << name;
        EXPECT_EQ(o.routines.size(), 1u) << "named twice, run once: " << name;
    }
    for (const char* name : {"quick sort", "heap_sort ", "HEAP", ""})
        EXPECT_EQ(find_routine(name), nullptr) << "\"" << name << "\"";
}

// Unless --pace is given: the program's own pace for one routine, and for
// a race the pace of operations, so that it ranks the routines by their
// work and not by their pauses. Given, it stands.
TEST(lab_command_line, a_race_goes_at_the_pace_of_operations_unless_told) {
    struct paced {
        std::vector<const char*> args;
        watch_pace pace;
    };
    // clang-format off
    const paced cases[] = {
        {{"watch"},                                                  watch_pace::program    },
        {{"watch", "heapsort"},                                      watch_pace::program    },
        {{"watch", "heapsort", "heapsort"},                          watch_pace::operations },
        {{"watch", "heapsort", "quicksort", "bubble_sort"},          watch_pace::operations },
        {{"watch", "heapsort", "quicksort", "--pace", "program"},    watch_pace::program    },
        {{"watch", "heapsort", "--pace=operations"},                 watch_pace::operations },
        {{"watch", "heapsort", "quicksort", "--pace", "comparisons"}, watch_pace::comparisons},
        {{"html", "-o", "r.html"},                                   watch_pace::program    },
        {{"html", "quicksort", "-o", "r.html"},                      watch_pace::program    },
        {{"html", "quicksort", "heapsort", "-o", "r.html"},          watch_pace::operations },
        // One panel for a routine named twice on the lesson page: one routine.
        {{"html", "quicksort", "Quicksort", "-o", "r.html"},         watch_pace::program    },
        {{"html", "quicksort", "heapsort", "-o", "r.html", "--pace", "program"}, watch_pace::program},
        {{"html", "--pace", "comparisons", "-o", "r.html"},          watch_pace::comparisons},
    };
    // clang-format on
    for (const paced& c : cases) {
        lab_options o;
        ASSERT_EQ(parse(c.args, o), "") << c.args.size();
        EXPECT_EQ(o.pace, c.pace) << c.args[0] << " with " << o.routines.size() << " routines";
    }
}

// The sound's --speed as the view says its speeds, with or without the x;
// x1 unless given; a race at the pace of operations, as on the page.
TEST(lab_command_line, sound_takes_a_speed_of_the_view) {
    struct speed_case {
        const char* speed;
        int value;
    };
    const speed_case cases[] = {
        {"x1/16", -4},
        {"1/2",   -1},
        {"x1",    0 },
        {"64",    6 },
        {"x4096", 12}
    };
    for (const speed_case& c : cases) {
        lab_options o;
        ASSERT_EQ(parse({"sound", "-o", "s.wav", "--speed", c.speed}, o), "") << c.speed;
        EXPECT_EQ(o.speed, c.value) << c.speed;
    }
    lab_options o;
    ASSERT_EQ(parse({"sound", "quicksort", "heapsort", "-o", "-"}, o), "");
    EXPECT_EQ(o.speed, 0);
    EXPECT_EQ(o.pace, watch_pace::operations);
    EXPECT_STREQ(o.slow->label, "2");
}

// Which commands take the page's options, --count, -o, --slow and --pace.
TEST(lab_command_line, each_command_takes_what_its_row_says) {
    struct taking {
        std::vector<const char*> command;  // with what it needs besides
        bool count, output, slow, pace;
    };
    // clang-format off
    const taking cases[] = {
        {{"compare"},                        true,  true,  false, false},
        {{"growth"},                         false, true,  false, false},
        {{"trace", "heapsort"},              true,  true,  false, false},
        {{"record", "heapsort", "-o", "x"},  false, true,  true,  false},
        {{"watch"},                          true,  false, true,  true },
        {{"html", "-o", "x.html"},           true,  true,  true,  true },
        {{"sound", "-o", "x.wav"},           true,  true,  true,  true },
    };
    // clang-format on
    for (const taking& c : cases) {
        auto with = [&](std::vector<const char*> more) {
            std::vector<const char*> args = c.command;
            args.insert(args.end(), more.begin(), more.end());
            lab_options o;
            return parse(args, o);
        };
        const std::string name = c.command[0];
        EXPECT_EQ(with({"--page", "2", "--filter", "numeric"}), "") << name;
        EXPECT_EQ(with({"--shape", "few-distinct", "--seed", "3"}), "") << name;
        EXPECT_EQ(with({"--count", "100"}).empty(), c.count) << name;
        EXPECT_EQ(with({"-o", "y"}).empty(), c.output) << name;
        EXPECT_EQ(with({"--slow", "8"}).empty(), c.slow) << name;
        EXPECT_EQ(with({"--pace", "comparisons"}).empty(), c.pace) << name;
    }
    lab_options o;
    ASSERT_EQ(parse({"html", "-o", "x.html", "--count", "100"}, o), "");
    EXPECT_EQ(o.count, 100);
}

// The general help lists every command, and says how many routines there are.
TEST(lab_command_line, the_help_counts_from_the_tables) {
    const std::string general = help_text(lab_command::none);
    EXPECT_NE(general.find(std::string("its ") + algorithm_count_word + " sort routines"),
              std::string::npos);
    lab_options o;
    for (lab_command command : lab_commands()) {
        const std::string text = help_text(command);
        EXPECT_EQ(text.find("{n}"), std::string::npos) << text;
        const std::string name =
            text.substr(20, text.find(' ', 20) - 20);  // after "usage: ravelbox-lab "
        EXPECT_NE(general.find("\n  " + name + " "), std::string::npos) << name;
        ASSERT_EQ(parse({name.c_str(), "--help"}, o), "");
        EXPECT_EQ(o.command, command);
    }
    EXPECT_NE(
        help_text(lab_command::html).find(std::string("or all\n") + algorithm_count_word + ")"),
        std::string::npos);
    EXPECT_NE(general.find("compare, trace, watch, html and sound; a shape is"), std::string::npos);
}

}  // namespace
}  // namespace ravelbox::lab
