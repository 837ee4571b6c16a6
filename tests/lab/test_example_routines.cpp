// The example routines of examples/routines/, run as the lab runs them: each
// one's counts on the first random page are those its row in
// tests/examples/examples.tsv pins, and on every shape and on other random
// pages it leaves the page in order and a rearrangement of the start page.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lab/run/counting.h"
#include "lab/run/lab_page.h"
#include "lab/run/user_routine.h"

namespace ravelbox::lab {
namespace {

namespace fs = std::filesystem;

const fs::path source_root = fs::path(__FILE__).parent_path().parent_path().parent_path();

struct example_row {
    std::string file;
    run_counts counts;
};

// The table's rows: file, name, key, comparisons, reads, stores, exchanges,
// checkpoints, tab-separated; '#' lines are its comments.
std::vector<example_row> example_rows() {
    std::ifstream in(source_root / "tests" / "examples" / "examples.tsv");
    std::vector<example_row> rows;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, key;
        example_row row;
        std::getline(fields, row.file, '\t');
        std::getline(fields, name, '\t');
        std::getline(fields, key, '\t');
        run_counts& c = row.counts;
        fields >> c.comparisons >> c.reads >> c.stores >> c.exchanges >> c.checkpoints;
        rows.push_back(row);
    }
    return rows;
}

struct ignoring_sink {
    std::uint16_t take(const operation&, const run_counter&) const { return 0; }
};

class example_routines : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!lua_built_in()) GTEST_SKIP() << "this lab was built without Lua";
        rows = example_rows();
        ASSERT_FALSE(rows.empty());
    }

    const algorithm_row& load(const std::string& file) {
        std::string wrong;
        const algorithm_row* row =
            set.add((source_root / "examples" / "routines" / file).string(), wrong);
        EXPECT_NE(row, nullptr) << wrong;
        return *row;
    }

    std::vector<example_row> rows;
    user_routine_set set;
};

TEST_F(example_routines, every_file_in_the_folder_has_a_row) {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(source_root / "examples" / "routines"))
        if (entry.path().extension() == ".lua") files.push_back(entry.path().filename().string());
    std::vector<std::string> listed;
    for (const example_row& r : rows) listed.push_back(r.file);
    std::sort(files.begin(), files.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(files, listed);
}

TEST_F(example_routines, count_on_the_first_random_page_what_their_rows_pin) {
    page_image page;
    ASSERT_TRUE(load_page({}, page_cells, page));
    for (const example_row& r : rows) {
        const run_counts c = count_run(load(r.file), page, page_cells, 0);
        EXPECT_EQ(c.comparisons, r.counts.comparisons) << r.file;
        EXPECT_EQ(c.reads, r.counts.reads) << r.file;
        EXPECT_EQ(c.stores, r.counts.stores) << r.file;
        EXPECT_EQ(c.exchanges, r.counts.exchanges) << r.file;
        EXPECT_EQ(c.checkpoints, r.counts.checkpoints) << r.file;
        EXPECT_TRUE(c.in_order) << r.file;
    }
}

// The characters of the first `count` cells, in order, and every attribute:
// what a rearrangement keeps.
std::string characters_of(const page_image& bytes, int count) {
    std::string chars;
    for (int i = 0; i < count; ++i) chars += static_cast<char>(bytes[2 * i]);
    std::sort(chars.begin(), chars.end());
    return chars;
}
std::string attributes_of(const page_image& bytes) {
    std::string attributes;
    for (std::size_t i = 1; i < bytes.size(); i += 2) attributes += static_cast<char>(bytes[i]);
    return attributes;
}

TEST_F(example_routines, sort_every_shape_and_other_random_pages_by_rearranging_them) {
    struct page_case {
        const char* shape;
        std::uint32_t seed;
        long random_page;
        int count;
    };
    std::vector<page_case> cases = {
        {"random", 1, 2, 700},
        {"random", 1, 7, 1  },
        {"random", 1, 9, 2  }
    };
    for (const shape_row& s : shape_table) {
        if (s.make == nullptr) continue;
        cases.push_back({s.name, 1, 1, 300});
        if (s.seeded) cases.push_back({s.name, 3, 1, 17});
    }
    for (const example_row& r : rows) {
        const algorithm_row& row = load(r.file);
        for (const page_case& p : cases) {
            page_choice choice;
            choice.shape = find_shape(p.shape);
            choice.seed = p.seed;
            choice.random_page = p.random_page;
            page_image start;
            ASSERT_TRUE(load_page(choice, p.count, start));
            page_image bytes = start;
            ignoring_sink sink;
            run_recorder<ignoring_sink> recorder(sink);
            run_observed(row, observed_view{bytes.data(), &recorder},
                         static_cast<std::int16_t>(p.count), 0);
            const std::string where =
                r.file + " on " + p.shape + " page " + std::to_string(p.random_page) + ", seed " +
                std::to_string(p.seed) + ", " + std::to_string(p.count) + " cells";
            EXPECT_TRUE(in_order(row.key, bytes.data(), p.count)) << where;
            EXPECT_EQ(characters_of(bytes, p.count), characters_of(start, p.count)) << where;
            EXPECT_EQ(attributes_of(bytes), attributes_of(start)) << where;
            EXPECT_TRUE(
                std::equal(bytes.begin() + 2 * p.count, bytes.end(), start.begin() + 2 * p.count))
                << where;
        }
    }
}

}  // namespace
}  // namespace ravelbox::lab
