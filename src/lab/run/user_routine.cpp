#include "lab/run/user_routine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <type_traits>
#include <utility>

#include "lab/formats/json_text.h"
#include "lab/run/counting.h"

namespace ravelbox::lab {

namespace {

static_assert(std::is_standard_layout_v<user_row>, "a user row's row leads back to it");

constexpr std::size_t most_source_bytes = 1 << 20;
constexpr std::size_t most_name_characters = 21;  // as the algorithm menu's names

// Never run: its address marks a routine file's row, which run_observed
// runs through Lua.
void routine_file_mark(observed_view, std::int16_t, std::int16_t) {
    throw user_routine_error("a routine file runs through run_observed");
}

// The file's text, as a file the program's prompt can open is read: a
// regular file, opened without waiting. Empty `wrong` when it was read.
std::string read_source(const std::string& path, std::string& wrong) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        wrong = path + ": can't read it: " + (fd < 0 ? std::strerror(errno) : "not a regular file");
        if (fd >= 0) ::close(fd);
        return {};
    }
    std::string text;
    char block[65536];
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) wrong = path + ": can't read it: " + std::strerror(errno);
        if (n <= 0) break;
        text.append(block, static_cast<std::size_t>(n));
        if (text.size() > most_source_bytes) {
            wrong = path + ": a routine file holds at most 1 MB";
            break;
        }
    }
    ::close(fd);
    return text;
}

std::string file_name_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "my_sort" from "lib/my_sort.lua", within the menu's width.
std::string stem_of(const std::string& file_name) {
    std::string stem = file_name;
    if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".lua") == 0)
        stem.resize(stem.size() - 4);
    if (stem.size() > most_name_characters) stem.resize(most_name_characters);
    return stem;
}

// Keeps nothing and never breaks: the check run.
struct quiet_sink {
    static constexpr bool keeps_lines = false;
    std::uint16_t take(const operation&, const run_counter&) const { return 0; }
};

}  // namespace

const algorithm_row* user_routine_set::add(const std::string& path, std::string& wrong) {
    for (const user_row& r : rows_)
        if (r.routine->path == path) return &r.row;
    if (!lua_built_in()) {
        wrong = visible_text(without_lua(path));
        return nullptr;
    }
    user_routine routine;
    routine.path = path;
    routine.source = read_source(path, wrong);
    // A path or a routine's own words echoed in the one line: never a
    // control character onto the terminal.
    if (!wrong.empty()) return wrong = visible_text(wrong), nullptr;
    // The file's name stands in tables, titles and the page: its control
    // characters shown as escapes, never sent to a terminal.
    routine.code_name = visible_text(file_name_of(path));
    routine.name = stem_of(routine.code_name);
    routine.limits = limits_;
    wrong = inspect_routine(routine);
    if (!wrong.empty()) return wrong = visible_text(wrong), nullptr;
    routine.help = "a routine of your own, from " + routine.code_name;
    const user_routine& kept = routines_.emplace_back(std::move(routine));
    const algorithm_row row{kept.name.c_str(),
                            kept.help.c_str(),
                            0x07,
                            nullptr,
                            nullptr,
                            kept.code_name.c_str(),
                            routine_file_mark,
                            kept.key,
                            moves_by::exchanges | moves_by::own_stores,
                            false,
                            after_break::stops,
                            kept.source.c_str()};  // its code, shown beside its run
    return &rows_.emplace_back(user_row{row, &kept}).row;
}

std::string user_routine_set::check(const page_image& page, int count) const {
    for (const user_routine& routine : routines_) {
        page_image bytes = page;
        quiet_sink sink;
        run_recorder<quiet_sink> recorder(sink);
        std::string wrong = run_routine_text(routine, observed_view{bytes.data(), &recorder}, count,
                                             !std::exchange(routine.spoken, true));
        if (!wrong.empty()) return visible_text(wrong);
    }
    return {};
}

const user_routine* routine_file_of(const algorithm_row& row) {
    if (row.observed != routine_file_mark) return nullptr;
    return reinterpret_cast<const user_row&>(row).routine;
}

void run_observed(const algorithm_row& row, observed_view page, std::int16_t count,
                  std::int16_t slow) {
    const user_routine* routine = routine_file_of(row);
    if (routine == nullptr) return row.observed(page, count, slow);
    const std::string wrong =
        run_routine_text(*routine, page, count, !std::exchange(routine->spoken, true));
    if (!wrong.empty()) throw user_routine_error(visible_text(wrong));
}

}  // namespace ravelbox::lab

namespace ravelbox::lab {

const char* const routine_template =
    R"(-- A sort routine of your own, for ravelbox-lab. Run it beside the fourteen:
--   ravelbox-lab compare --routine-file my_sort.lua
--   ravelbox-lab watch quicksort my_sort.lua
--   ravelbox-lab trace my_sort.lua --count 20 --format text
--
-- The lab counts what the routine does to the page, as it counts the
-- fourteen:
--   page.n            the number of cells, numbered 1 to page.n (#page too)
--   page[i]           a read of cell i: gives its key
--   a < b             a comparison of two keys (<, <=, >, >=, ==, ~=, and
--                     table.sort on keys): one comparison each
--   page[j] = a       a store of a key read before
--   page:exchange(i, j)  an exchange: two reads and two stores
--   checkpoint()      a step: the pause of slow motion; true once the run is
--                     to stop (Ctrl-Break in a trace's --break-at): return then
--   a:code()          a key's number, in the key's order, for counting and
--                     radix sorts; comparing numbers is not counted
--
-- key: "character" (the default, the character byte as a signed number, as
-- the fourteen compare it), "unsigned" (0 to 255) or "bits" (bits 6 to 0).
-- name: as the lab's tables show it (the file's name otherwise).
--
-- The routine runs with Lua's base functions, string, table and math; print
-- writes to standard error. It may use 256 MB and run 1000 million Lua
-- instructions. A page left out of order is shown as "in order: no".

name = "my insertion sort"
key = "character"

-- Each cell in turn is carried left by neighbour exchanges until the one
-- before it is not greater.
function sort(page)
  for i = 2, page.n do
    local j = i
    while j > 1 and page[j] < page[j - 1] do
      if checkpoint() then return end
      page:exchange(j - 1, j)
      j = j - 1
    end
  end
end
)";

}  // namespace ravelbox::lab
