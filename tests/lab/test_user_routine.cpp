// A routine file run in the sandbox: the Lua shuttle sort is the C++ one,
// operation for operation; every mistake and every limit is one line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "lab/run/counting.h"
#include "lab/run/held_run.h"
#include "lab/run/lab_page.h"
#include "lab/run/user_routine.h"

namespace ravelbox::lab {
namespace {

namespace fs = std::filesystem;

fs::path fixture(const char* name) {
    return fs::path(__FILE__).parent_path() / "routines" / name;
}

#define NEEDS_LUA() \
    if (!lua_built_in()) GTEST_SKIP() << "this lab was built without Lua"

page_image page_of(const page_choice& choice, int count = page_cells) {
    page_image page;
    EXPECT_TRUE(load_page(choice, count, page));
    return page;
}

page_choice shaped_as(const char* shape) {
    page_choice choice;
    choice.shape = find_shape(shape);
    return choice;
}

// Keeps every operation, and breaks from checkpoint break_at on.
struct keeping_sink {
    std::vector<operation> ops;
    long long break_at = 0;
    std::uint16_t take(const operation& op, const run_counter& c) {
        ops.push_back(op);
        return op.kind == op_kind::checkpoint && break_at != 0 && c.counts.checkpoints >= break_at;
    }
};

std::vector<operation> operations_of(const algorithm_row& row, const page_image& page, int count,
                                     long long break_at) {
    page_image bytes = page;
    keeping_sink sink{{}, break_at};
    run_recorder<keeping_sink> recorder(sink);
    run_observed(row, observed_view{bytes.data(), &recorder}, static_cast<std::int16_t>(count), 0);
    return sink.ops;
}

bool same(const operation& a, const operation& b) {
    return a.kind == b.kind && a.how == b.how && a.result == b.result && a.cell == b.cell &&
           a.cell_b == b.cell_b && a.value == b.value && a.value_b == b.value_b;
}

struct lua_fixture : ::testing::Test {
    void SetUp() override { NEEDS_LUA(); }
    // A file in a folder of the test's own, holding `text`.
    std::string file_of(const std::string& text, const std::string& name = "my_sort.lua") {
        const fs::path path = dir / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    const algorithm_row* load(const std::string& path, std::string& wrong) {
        return set.add(path, wrong);
    }
    fs::path dir = fs::temp_directory_path() /
                   ("ravelbox-user-routine-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    user_routine_set set;
    lua_fixture() { fs::create_directories(dir); }
    ~lua_fixture() override { fs::remove_all(dir); }
};

using lua_shuttle = lua_fixture;

// The counts, every operation (and so the trace, which lists them) and the
// held run's page at checkpoints picked at random: the same as the C++
// routine's, on pages of every shape, whole and broken off.
TEST_F(lua_shuttle, is_the_cpp_shuttle_sort_operation_for_operation) {
    std::string wrong;
    const algorithm_row* lua = load(fixture("shuttle_sort.lua").string(), wrong);
    ASSERT_NE(lua, nullptr) << wrong;
    const algorithm_row* cpp = find_algorithm("shuttle_sort");
    ASSERT_NE(cpp, nullptr);
    struct page_case {
        page_choice choice;
        int count;
        long long break_at;
    };
    const page_case cases[] = {
        {{},                        page_cells, 0   },
        {shaped_as("descending"),   200,        0   },
        {shaped_as("few-distinct"), 300,        0   },
        {{},                        400,        1000},
        {shaped_as("organ-pipe"),   64,         17  },
    };
    for (const page_case& c : cases) {
        SCOPED_TRACE(std::string(c.choice.shape->name) + ", " + std::to_string(c.count));
        const page_image page = page_of(c.choice, c.count);
        const run_counts a = count_run(*cpp, page, c.count, c.break_at);
        const run_counts b = count_run(*lua, page, c.count, c.break_at);
        EXPECT_EQ(a.comparisons, b.comparisons);
        EXPECT_EQ(a.reads, b.reads);
        EXPECT_EQ(a.stores, b.stores);
        EXPECT_EQ(a.exchanges, b.exchanges);
        EXPECT_EQ(a.checkpoints, b.checkpoints);
        EXPECT_EQ(a.events, b.events);
        EXPECT_EQ(a.in_order, b.in_order);
        if (c.count == page_cells) {
            EXPECT_EQ(b.exchanges, 917452);
        }
        const std::vector<operation> x = operations_of(*cpp, page, c.count, c.break_at);
        const std::vector<operation> y = operations_of(*lua, page, c.count, c.break_at);
        ASSERT_EQ(x.size(), y.size());
        for (std::size_t i = 0; i < x.size(); ++i)
            ASSERT_TRUE(same(x[i], y[i])) << "operation " << i + 1;
    }
    const page_image page = page_of({}, 500);
    const held_run held_cpp(*cpp, page, 500), held_lua(*lua, page, 500);
    ASSERT_EQ(held_cpp.operations(), held_lua.operations());
    // (Their logs differ only in the lines they carry: each routine's own.)
    std::mt19937 pick(7);
    run_state sa, sb;
    for (int k = 0; k < 20; ++k) {
        const long long checkpoint =
            std::uniform_int_distribution<long long>(0, held_cpp.checkpoints())(pick);
        held_cpp.state_at(held_cpp.checkpoint_operation(checkpoint), sa);
        held_lua.state_at(held_lua.checkpoint_operation(checkpoint), sb);
        EXPECT_EQ(sa.page, sb.page) << "checkpoint " << checkpoint;
        EXPECT_EQ(sa.counts.comparisons, sb.counts.comparisons);
    }
}

using lua_keys = lua_fixture;

// How each comparison reaches the observer: one each, as Lua's metamethods
// see it (a > b is b < a, a ~= b is not a == b), a key read before a store
// to its cell held aside, and numbers taken out never counted.
TEST_F(lua_keys, each_comparison_of_two_keys_is_one_comparison_as_lua_makes_it) {
    std::string wrong;
    const algorithm_row* row = load(file_of(R"(
function sort(page)
  local a, b = page[1], page[2]
  local _ = a > b, a ~= b, a <= b
  page[1] = b
  local _ = a < page[3]
  local _ = a:code() < b:code()
  local keys = {page[3], page[2], page[1]}
  table.sort(keys)
end
)"),
                                    wrong);
    ASSERT_NE(row, nullptr) << wrong;
    page_image page(2 * page_cells, 0x07);
    page[0] = 'b', page[2] = 'a', page[4] = 'c';
    const std::vector<operation> ops = operations_of(*row, page, 3, 0);
    std::vector<operation> compares;
    for (const operation& op : ops)
        if (op.kind == op_kind::compare) compares.push_back(op);
    ASSERT_GE(compares.size(), 5u);
    auto expect = [&](std::size_t i, relation how, int cell, int cell_b, bool result) {
        SCOPED_TRACE("comparison " + std::to_string(i + 1));
        EXPECT_EQ(compares[i].how, how);
        EXPECT_EQ(compares[i].cell, cell);
        EXPECT_EQ(compares[i].cell_b, cell_b);
        EXPECT_EQ(compares[i].result, result);
    };
    expect(0, relation::less, 1, 0, true);           // a > b: b < a
    expect(1, relation::equal, 0, 1, false);         // a ~= b
    expect(2, relation::less_equal, 0, 1, false);    // a <= b
    expect(3, relation::less, held_aside, 2, true);  // cell 0 stored since a was read
    EXPECT_GE(compares.size(), 6u);                  // table.sort's too, each seen
    EXPECT_EQ(count_run(*row, page, 3).comparisons, static_cast<long long>(compares.size()));
}

// The three keys order the same bytes three ways.
TEST_F(lua_keys, key_orders_by_the_key_the_file_names) {
    const std::string body = R"(
function sort(page)
  local keys = {}
  for i = 1, page.n do keys[i] = page[i] end
  table.sort(keys)
  for i = 1, page.n do page[i] = keys[i] end
end
)";
    const std::uint8_t bytes[] = {0xC3, 0x41, 0x42, 0x80};
    struct key_case {
        const char* key;
        sort_key expected;
        std::vector<std::uint8_t> sorted;
    };
    const key_case cases[] = {
        {"character", sort_key::character,          {0x80, 0xC3, 0x41, 0x42}},
        {"unsigned",  sort_key::unsigned_character, {0x41, 0x42, 0x80, 0xC3}},
        {"bits",      sort_key::bits_6_to_0,        {0x80, 0x41, 0x42, 0xC3}},
    };
    for (const key_case& c : cases) {
        SCOPED_TRACE(c.key);
        std::string wrong;
        const algorithm_row* row = load(
            file_of("key = \"" + std::string(c.key) + "\"" + body, std::string(c.key) + ".lua"),
            wrong);
        ASSERT_NE(row, nullptr) << wrong;
        EXPECT_EQ(row->key, c.expected);
        page_image page(2 * page_cells, 0x07);
        for (std::size_t i = 0; i < 4; ++i) page[2 * i] = bytes[i];
        const run_counts counts = count_run(*row, page, 4);
        EXPECT_TRUE(counts.in_order);
        page_image after = page;
        keeping_sink sink;
        run_recorder<keeping_sink> recorder(sink);
        run_observed(*row, observed_view{after.data(), &recorder}, 4, 0);
        for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(after[2 * i], c.sorted[i]) << i;
    }
}

// The file's name and its stem: what the lab's tables show.
TEST_F(lua_keys, a_file_without_a_name_is_called_by_its_stem_and_named_twice_is_one_row) {
    std::string wrong;
    const std::string path = file_of("function sort(page) end", "odd_even_sort.lua");
    const algorithm_row* row = load(path, wrong);
    ASSERT_NE(row, nullptr) << wrong;
    EXPECT_STREQ(row->name, "odd_even_sort");
    EXPECT_STREQ(row->code_name, "odd_even_sort.lua");
    EXPECT_EQ(load(path, wrong), row);
    EXPECT_EQ(routine_file_of(*row)->path, path);
    EXPECT_EQ(routine_file_of(algorithm_table[0]), nullptr);
    // Left out of order: counted, not refused.
    EXPECT_FALSE(count_run(*row, page_of({}), page_cells).in_order);
}

using lua_errors = lua_fixture;

// Every mistake and every limit: one line naming the file (and the line
// where there is one), found when the file is loaded or when it is checked
// on the command's page.
TEST_F(lua_errors, each_mistake_and_limit_is_one_line_with_the_file_and_line) {
    struct error_case {
        const char* what;
        std::string text;  // "": no file at all
        std::string line;  // after the file's path
    };
    const error_case cases[] = {
        {"syntax",                                "function sort(page)\n  if page.n then\nend\n",
         ":4: 'end' expected (to close 'function' at line 1) near <eof>"                                                                                              },
        {"a key against a number",                "function sort(page)\n  if page[1] < 3 then end\nend\n",
         ":2: attempt to compare a key with a number"                                                                                                                 },
        {"a number against a key",                "function sort(page)\n  if 3 <= page[1] then end\nend\n",
         ":2: attempt to compare a number with a key"                                                                                                                 },
        {"a store of a number",                   "function sort(page)\n  page[1] = 65\nend\n",
         ":2: page[1] = takes a key read from the page, not a number"                                                                                                 },
        {"a cell off the page",                   "function sort(page)\n  local k = page[page.n + 1]\nend\n",
         ":2: page[11] is not a cell: the cells are 1 to 10"                                                                                                          },
        {"a cell that is no number",              "function sort(page)\n  page:exchange(1, 'x')\nend\n",
         ":2: page[x] is not a cell: the cells are 1 to 10"                                                                                                           },
        {"exchange without a colon",              "function sort(page)\n  page.exchange(1, 2)\nend\n",
         ":2: call page:exchange(i, j), with a colon"                                                                                                                 },
        {"no sort",                               "function sorted(page) end\n",
         ": no function sort(page): the routine is the function sort"                                                                                                 },
        {"a bad key",                             "key = 'cell'\nfunction sort(page) end\n",
         ": key is \"character\", \"unsigned\" or \"bits\", not cell"                                                                                                 },
        {"a bad name",                            "name = ('x'):rep(22)\nfunction sort(page) end\n",
         ": name is a text of 1 to 21 printable characters"                                                                                                           },
        {"an endless loop",                       "function sort(page)\n  while true do end\nend\n",
         ":2: still running after 20 million Lua instructions, the most a routine may run: an "
         "endless loop?"                                                                                                                                              },
        {"an endless loop under pcall",
         "function sort(page)\n  while true do pcall(function() while true do end end) end\nend\n",                       ":2: still running after 20 million Lua instructions, the most a routine may run: an "
         "endless loop?"                                           },
        {"an endless loop of the library's work",
         "function sort(page)\n  local t = {}\n  while true do t[2] = ('x'):rep(1000000) "
         "end\nend\n",                                                                                                    ":3: still running after 20 million Lua instructions, the most a routine may run: an "
         "endless loop?"                                                                                                                        },
        {"memory",                                "function sort(page)\n  local s = ('x'):rep(300 * 1024 * 1024)\nend\n",
         ": out of memory (the limit is 256 MB)"                                                                                                                      },
        {"memory under pcall",
         "function sort(page)\n  pcall(string.rep, 'x', 300 * 1024 * 1024)\n  while true do "
         "end\nend\n",                                                                                                    ": out of memory (the limit is 256 MB)"     },
        {"deep recursion",
         "local function down(n) return 1 + down(n + 1) end\nfunction sort(page) down(1) end\n",                          ":1: stack overflow"                        },
        {"an error that is no text",              "function sort(page) error({}) end\n",
         ": the routine raised an error that is not a message"                                                                                                        },
        {"a precompiled chunk",                   "\x1bLua\x54\x00 anything",
         ": a precompiled chunk: the lab runs Lua source text only"                                                                                                   },
        {"io",                                    "function sort(page) io.write('x') end\n",
         ":1: attempt to index a nil value (global 'io')"                                                                                                             },
        {"os",                                    "function sort(page) os.exit(0) end\n",
         ":1: attempt to index a nil value (global 'os')"                                                                                                             },
        {"require",                               "function sort(page) require('os') end\n",
         ":1: attempt to call a nil value (global 'require')"                                                                                                         },
        {"load",                                  "function sort(page) load('return 1')() end\n",
         ":1: attempt to call a nil value (global 'load')"                                                                                                            },
        {"dofile",                                "function sort(page) dofile('/etc/passwd') end\n",
         ":1: attempt to call a nil value (global 'dofile')"                                                                                                          },
        {"debug",                                 "function sort(page) debug.sethook() end\n",
         ":1: attempt to index a nil value (global 'debug')"                                                                                                          },
        {"string.dump",                           "function sort(page) string.dump(sort) end\n",
         ":1: attempt to call a nil value (field 'dump')"                                                                                                             },
        {"collectgarbage",                        "function sort(page) collectgarbage() end\n",
         ":1: attempt to call a nil value (global 'collectgarbage')"                                                                                                  },
        {"the key's metatable",                   "function sort(page) setmetatable(page[1], {}) end\n",
         ":1: bad argument #1 to 'setmetatable' (table expected, got key)"                                                                                            },
        {"a missing file",                        "",                                                                     ": can't read it: No such file or directory"},
        {"an error's own control characters",     "function sort(page) error('bad\\27[2J\\n', 0) end\n",
         ": bad\\x1b[2J "                                                                                                                                             },
    };
    for (const error_case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path =
            c.text.empty()
                ? (dir / "missing.lua").string()
                : file_of(c.text, std::string("e") + std::to_string(&c - cases) + ".lua");
        // A small budget, that the endless loops end soon.
        user_routine_set small(sandbox_limits{std::size_t{256} << 20, 20LL * 1000 * 1000});
        std::string wrong;
        const algorithm_row* row = small.add(path, wrong);
        if (row != nullptr) wrong = small.check(page_of({}, 10), 10);
        EXPECT_EQ(wrong, path + c.line);
        EXPECT_EQ(wrong.find('\n'), std::string::npos);
    }
}

// A file's name and path reach a line, a table or a title with their
// control characters shown as escapes, never as themselves.
TEST_F(lua_errors, a_files_control_characters_never_reach_the_terminal) {
    std::string wrong;
    const std::string path = (dir / "a\x01").string() + "b.lua";
    EXPECT_EQ(set.add(path, wrong), nullptr);
    EXPECT_EQ(wrong, (dir / "a").string() + "\\x01b.lua: can't read it: No such file or directory");
    wrong.clear();
    const algorithm_row* row = load(file_of("function sort(page) end\n", "g\x1b[2Jx.lua"), wrong);
    ASSERT_NE(row, nullptr) << wrong;
    EXPECT_STREQ(row->name, "g\\x1b[2Jx");
    EXPECT_STREQ(row->code_name, "g\\x1b[2Jx.lua");
}

// A routine that fails only on another page than the one it was checked on
// throws its line, for the command to say.
TEST_F(lua_errors, a_failure_after_the_check_is_thrown_as_its_line) {
    std::string wrong;
    const algorithm_row* row = load(
        file_of("function sort(page)\n  if page.n > 10 then error('too long') end\nend\n"), wrong);
    ASSERT_NE(row, nullptr) << wrong;
    EXPECT_EQ(set.check(page_of({}, 10), 10), "");
    try {
        count_run(*row, page_of({}), 20);
        ADD_FAILURE() << "no error";
    } catch (const user_routine_error& e) {
        EXPECT_STREQ(e.what(), (dir / "my_sort.lua").string().append(":2: too long").c_str());
    }
}

// What the observer throws (a held run out of memory) leaves through Lua
// whole, as the fourteen's would, whichever primitive it was thrown in.
struct throwing_sink {
    long long at;
    long long seen = 0;
    std::uint16_t take(const operation&, const run_counter&) {
        if (++seen == at) throw std::length_error("full at " + std::to_string(at));
        return 0;
    }
};

TEST_F(lua_errors, what_the_observer_throws_goes_through_lua_as_it_was) {
    std::string wrong;
    const algorithm_row* row = load(fixture("shuttle_sort.lua").string(), wrong);
    ASSERT_NE(row, nullptr) << wrong;
    // A read, a comparison, a checkpoint, an exchange: the first four.
    for (long long at : {1, 3, 4, 5}) {
        page_image bytes = page_of({}, 50);
        throwing_sink sink{at};
        run_recorder<throwing_sink> recorder(sink);
        try {
            run_observed(*row, observed_view{bytes.data(), &recorder}, 50, 0);
            ADD_FAILURE() << "nothing thrown at " << at;
        } catch (const std::length_error& e) {
            EXPECT_EQ(std::string(e.what()), "full at " + std::to_string(at));
        }
    }
}

// The template new-routine writes runs as it stands and sorts.
// Each operation of a routine file carries the line of the file that made
// it, as the fourteen's carry their header's: the shuttle sort's reads and
// comparison on the comparison's line, its checkpoint and its exchange each
// on its own; and
// the file's text is the code shown beside its run.
TEST_F(lua_shuttle, each_operation_carries_the_line_of_the_file_that_made_it) {
    std::string wrong;
    const algorithm_row* lua = load(fixture("shuttle_sort.lua").string(), wrong);
    ASSERT_NE(lua, nullptr) << wrong;
    const std::vector<operation> ops = operations_of(*lua, page_of({}, 40), 40, 0);
    // clang-format off
    const struct { op_kind kind; int line; int other; } lines[] = {
        {op_kind::read,        9,  9},  // if not (page[d + 1] < page[d])
        {op_kind::compare,     9,  9},
        {op_kind::checkpoint, 10, 10},
        {op_kind::exchange,   11, 11},
    };
    // clang-format on
    for (const auto& l : lines) {
        int seen = 0, on_other = 0;
        for (const operation& op : ops)
            if (op.kind == l.kind) {
                EXPECT_TRUE(op.line == l.line || op.line == l.other) << static_cast<int>(l.kind);
                ++seen;
                on_other += l.other != l.line && op.line == l.other;
            }
        EXPECT_GT(seen, on_other) << static_cast<int>(l.kind);  // some on its first line
    }
    ASSERT_NE(lua->source_text, nullptr);
    EXPECT_NE(std::string(lua->source_text).find("page:exchange(d, d + 1)"), std::string::npos);
}

TEST_F(lua_keys, the_template_runs_as_it_stands) {
    std::string wrong;
    const algorithm_row* row = load(file_of(routine_template, "template.lua"), wrong);
    ASSERT_NE(row, nullptr) << wrong;
    const run_counts counts = count_run(*row, page_of({}), page_cells);
    EXPECT_TRUE(counts.in_order);
    EXPECT_EQ(counts.exchanges, counts.checkpoints);
}

TEST(lua_missing, a_lab_without_lua_says_how_to_get_it) {
    if (lua_built_in()) GTEST_SKIP() << "this lab has Lua";
    user_routine_set set;
    std::string wrong;
    EXPECT_EQ(set.add("my_sort.lua", wrong), nullptr);
    EXPECT_EQ(wrong,
              "my_sort.lua: this lab was built without Lua; install liblua5.4-dev and build it "
              "again to run routine files");
}

}  // namespace
}  // namespace ravelbox::lab
