// A file is written whole or not at all: under a temporary name that only a
// complete write renames into place.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "lab/output_file.h"
#include "support/temp_folder.h"

namespace ravelbox::lab {
namespace {

namespace fs = std::filesystem;

std::size_t entries(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
}

std::string contents(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(output_file, appears_only_when_committed_and_whole) {
    temp_folder folder;
    const std::string path = folder.path("out.txt");
    const std::string big(300000, 'x');  // more than one buffer
    {
        output_file out;
        ASSERT_TRUE(out.open(path));
        out.write(big);
        out.put('\n');
        EXPECT_FALSE(fs::exists(path));
        EXPECT_EQ(entries(folder.path()), 1u);  // the temporary file
        ASSERT_TRUE(out.commit());
    }
    EXPECT_EQ(contents(path), big + "\n");
    EXPECT_EQ(entries(folder.path()), 1u);
}

TEST(output_file, left_uncommitted_leaves_nothing_and_keeps_an_old_file) {
    temp_folder folder;
    const std::string path = folder.write("out.txt", "old");
    {
        output_file out;
        ASSERT_TRUE(out.open(path));
        out.write("new, but never finished");
    }
    EXPECT_EQ(contents(path), "old");
    EXPECT_EQ(entries(folder.path()), 1u);
}

TEST(output_file, that_cannot_be_made_says_why) {
    temp_folder folder;
    output_file out;
    EXPECT_FALSE(out.open(folder.path("no/such/folder/out.txt")));
    EXPECT_EQ(out.error().rfind("can't write " + folder.path("no/such/folder/out.txt") + ": ", 0),
              0u)
        << out.error();
    EXPECT_FALSE(out.commit());
    EXPECT_EQ(entries(folder.path()), 0u);
}

// A signal that ends the lab part way takes the temporary file with it.
TEST(output_file, a_signal_part_way_leaves_nothing) {
    temp_folder folder;
    const std::string path = folder.path("out.cast");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        output_file out;
        if (!out.open(path)) _exit(3);
        out.write(std::string(200000, 'y'));
        raise(SIGTERM);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_EQ(entries(folder.path()), 0u);
}

}  // namespace
}  // namespace ravelbox::lab
