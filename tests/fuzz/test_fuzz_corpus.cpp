// Every input kept in the fuzzers' corpora (the crashes they found among them)
// replayed through the same checks, in the ordinary and the sanitizer builds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../fuzz/colour_depth_case.h"
#include "../../fuzz/json_text_case.h"
#include "../../fuzz/key_decoder_case.h"
#include "../../fuzz/lab_command_line_case.h"
#include "../../fuzz/read_line_case.h"
#include "../../fuzz/routine_text_case.h"
#include "../../fuzz/status_line_case.h"
#include "../../fuzz/text_file_case.h"

namespace ravelbox {
namespace {

namespace fs = std::filesystem;

// Found from the place of this source file as the compiler was given it, so the source tree must
// still be there, and reachable by that path, when the test runs.
fs::path corpus_dir(const char* target) {
    return fs::path(__FILE__).parent_path() / ".." / ".." / "fuzz" / "corpus" / target;
}

// Returns nothing because the ASSERT macros need a void function. A missing or empty folder fails
// the test, which otherwise would pass with nothing replayed.
void replay(const char* target, void (*run)(const std::uint8_t*, std::size_t)) {
    fs::path dir = corpus_dir(target);
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    std::vector<fs::path> inputs;
    for (const auto& entry : fs::directory_iterator(dir)) inputs.push_back(entry.path());
    ASSERT_FALSE(inputs.empty()) << dir;
    for (const fs::path& input : inputs) {
        // Adds the input's path to any failure reported while this input runs.
        SCOPED_TRACE(input.string());
        std::ifstream file(input, std::ios::binary);
        // The extra parentheses around the first iterator keep the line from being read as a
        // function declaration. Binary mode above hands the bytes on unchanged, line ends and
        // zeros included.
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
}

TEST(fuzz_corpus, status_line) {
    replay("status_line", fuzz::status_line_case);
}
TEST(fuzz_corpus, read_line) {
    replay("read_line", fuzz::read_line_case);
}
TEST(fuzz_corpus, text_file) {
    replay("text_file", fuzz::text_file_case);
}
TEST(fuzz_corpus, key_decoder) {
    replay("key_decoder", fuzz::key_decoder_case);
}
TEST(fuzz_corpus, colour_depth) {
    replay("colour_depth", fuzz::colour_depth_case);
}
TEST(fuzz_corpus, lab_command_line) {
    replay("lab_command_line", fuzz::lab_command_line_case);
}
TEST(fuzz_corpus, json_text) {
    replay("json_text", fuzz::json_text_case);
}
TEST(fuzz_corpus, routine_text) {
    replay("routine_text", fuzz::routine_text_case);
}

}  // namespace
}  // namespace ravelbox
