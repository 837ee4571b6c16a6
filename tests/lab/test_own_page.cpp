// A page of the learner's own, as the lesson page's WebAssembly makes it:
// the request read line by line, the page made as the lab's own commands
// make it (a random page, a shape, or a text read as a file of its bytes),
// and the page's data as the lab writes it for the same page. Every request
// it cannot run is refused in one sentence.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "lab/outputs/lesson_data.h"
#include "lab/outputs/lesson_page.h"
#include "lab/outputs/own_page.h"
#include "lab/outputs/web_assets.h"
#include "sorts/algorithm_table.h"

namespace ravelbox::lab {
namespace {

// The data the lab writes for `routines` on `choice`, as its html command
// makes it.
std::string lab_data(const std::vector<const char*>& routines, const page_choice& choice, int count,
                     watch_pace pace, const char* slow) {
    page_image page;
    EXPECT_TRUE(load_page(choice, count, page));
    std::vector<const algorithm_row*> rows;
    for (const char* name : routines) rows.push_back(find_algorithm(name));
    return lesson_json(lesson_of(rows, choice, count, page, pace, *find_slow_motion(slow)));
}

std::string request_of(const std::string& routines, int count, const char* shape, long page,
                       std::uint32_t seed, const char* filter = "none",
                       const char* pace = "program", const char* slow = "2") {
    return "routines " + routines + "\ncount " + std::to_string(count) + "\npace " + pace +
           "\nslow " + slow + "\nfilter " + filter + "\nshape " + shape + "\npage " +
           std::to_string(page) + "\nseed " + std::to_string(seed) + "\n";
}

TEST(own_page, gives_the_data_the_lab_writes_for_the_same_page) {
    struct one_case {
        const char* what;
        std::string routines;
        std::vector<const char*> rows;
        int count;
        const char* shape;
        long page;
        std::uint32_t seed;
        const char* filter;
        watch_pace pace;
        const char* pace_name;
    };
    // clang-format off
    const one_case cases[] = {
        {"a random page, filtered", "quicksort heap_sort", {"quicksort", "heap_sort"},
         300, "random", 4, 1, "alphabetic", watch_pace::program, "program"},
        {"a seeded shape", "median_of_3_quicksort shuttle_sort bubble_sort",
         {"median_of_3_quicksort", "shuttle_sort", "bubble_sort"},
         200, "nearly-sorted", 1, 3, "none", watch_pace::operations, "operations"},
        {"a shape of the whole page", "quicker_quicksort", {"quicker_quicksort"},
         page_cells, "organ-pipe", 1, 1, "none", watch_pace::comparisons, "comparisons"},
    };
    // clang-format on
    for (const one_case& c : cases) {
        page_choice choice;
        choice.shape = find_shape(c.shape);
        choice.random_page = c.page;
        choice.seed = c.seed;
        ASSERT_TRUE(find_filter(c.filter, choice.filter));
        const own_page_answer answer = make_own_page(
            request_of(c.routines, c.count, c.shape, c.page, c.seed, c.filter, c.pace_name));
        ASSERT_TRUE(answer.done) << c.what << ": " << answer.text;
        EXPECT_EQ(answer.text, lab_data(c.rows, choice, c.count, c.pace, "2")) << c.what;
    }
}

TEST(own_page, reads_a_text_as_the_lab_reads_a_file_of_its_bytes) {
    // Text mode (CR LF as LF, a lone CR kept, Ctrl-Z ends it) and the filter.
    const std::string text = "Sort me, please!\r\nA lone\rCR and \x82t\xe9 too.\x1a never read";
    const auto folder = std::filesystem::path(::testing::TempDir()) / "own_page_text";
    std::filesystem::create_directories(folder);
    const auto path = folder / "text.txt";
    std::ofstream(path, std::ios::binary) << text;
    for (const char* filter : {"none", "alphabetic"}) {
        page_choice file;
        file.file = path.string();
        ASSERT_TRUE(find_filter(filter, file.filter));
        page_image from_file;
        ASSERT_TRUE(load_page(file, 60, from_file));
        const own_page_answer answer =
            make_own_page(request_of("quicksort", 60, "random", 1, 1, filter) + "text " +
                          std::to_string(text.size()) + "\n" + text);
        ASSERT_TRUE(answer.done) << answer.text;
        EXPECT_NE(
            answer.text.find(
                "\"start\":\"" +
                base64({reinterpret_cast<const char*>(from_file.data()), from_file.size()}) + "\""),
            std::string::npos)
            << filter;
        EXPECT_NE(answer.text.find("\"source\":\"your text\""), std::string::npos);
        EXPECT_NE(answer.text.find("\"text\":true}"), std::string::npos);
    }
    std::filesystem::remove_all(folder);
}

TEST(own_page, refuses_what_it_cannot_run_in_one_sentence) {
    const std::string good = request_of("quicksort", 100, "random", 1, 1);
    // clang-format off
    const std::pair<const char*, std::string> cases[] = {
        {"no routine of that name", request_of("quick_sort", 100, "random", 1, 1)},
        {"five routines", request_of("quicksort quicksort quicksort quicksort quicksort", 100,
                                     "random", 1, 1)},
        {"no routine", request_of("", 100, "random", 1, 1)},
        {"count 1, the lab's least but one", request_of("quicksort", least_count - 1, "random", 1, 1)},
        {"count past the page", request_of("quicksort", page_cells + 1, "random", 1, 1)},
        {"page 0", request_of("quicksort", 100, "random", 0, 1)},
        {"page past the last", request_of("quicksort", 100, "random", most_own_random_page + 1, 1)},
        {"no such shape", request_of("quicksort", 100, "wavy", 1, 1)},
        {"no such filter", request_of("quicksort", 100, "random", 1, 1, "vowels")},
        {"no such pace", request_of("quicksort", 100, "random", 1, 1, "none", "fast")},
        {"slow 1, no pause", request_of("quicksort", 100, "random", 1, 1, "none", "program", "1")},
        {"a line left out", good.substr(0, good.find("seed"))},
        {"a line twice", good + "count 5\n"},
        {"a line it does not know", good + "colour red\n"},
        {"a last line unended", good + "page 2"},
        {"a number with more after it", good.substr(0, good.size() - 1) + "x\n"},
        {"a text longer than it says", good + "text 3\nabcd"},
        {"a text shorter than it says", good + "text 5\nabcd"},
        {"a text on a shape", request_of("quicksort", 100, "ascending", 1, 1) + "text 2\nab"},
    };
    // clang-format on
    for (const auto& [what, request] : cases) {
        const own_page_answer answer = make_own_page(request);
        EXPECT_FALSE(answer.done) << what;
        EXPECT_FALSE(answer.text.empty()) << what;
        EXPECT_EQ(answer.text.back(), '.') << what << ": " << answer.text;
        EXPECT_EQ(answer.text.find('\n'), std::string::npos) << what;
    }
    EXPECT_TRUE(make_own_page(good).done);
}

// The lesson page carries the module only where every run can be made
// again in it, and says why not where one cannot.
TEST(own_page, the_page_carries_the_module_where_its_runs_can_be_made_again) {
    if (own_page_module().empty()) GTEST_SKIP() << "the lab is built without the page's own runs";
    page_image page;
    page_choice choice;
    ASSERT_TRUE(load_page(choice, 50, page));
    lesson_request r;
    r.count = 50;
    r.start = &page;
    r.slow = &slow_motion_table[1];
    r.runs.emplace_back(*find_algorithm("quicksort"), page, r.count);
    const std::string html = lesson_html(r);
    const std::size_t data = html.find("id=\"lesson-data\"");
    const std::size_t code = html.find(
        "<script type=\"application/octet-stream\" id=\"remake-code\" "
        "data-bytes=\"" +
        std::to_string(own_page_module().size()) + "\">");
    ASSERT_NE(code, std::string::npos);
    EXPECT_LT(data, code);
    EXPECT_EQ(html.find("id=\"own-page-absent\""), std::string::npos);
}

}  // namespace
}  // namespace ravelbox::lab
