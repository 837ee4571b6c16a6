// A file is written whole or not at all: under a temporary name that only a
// complete write renames into place, where that keeps what the old file had;
// anything else is written straight into, as the shell would.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "lab/formats/output_file.h"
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

bool write_whole(const std::string& path, const std::string& text, std::string* error = nullptr) {
    output_file out;
    bool ok = out.open(path);
    if (ok) {
        out.write(text);
        ok = out.commit();
    }
    if (error != nullptr) *error = out.error();
    return ok;
}

// Waits for a forked child; its exit status, or 128 + the signal that ended it.
int wait_for(pid_t child) {
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

// Two commands' outputs at once, the plot beside the figures, then a signal
// that ends the lab by default: neither temporary file stays.
TEST(output_file, every_ending_signal_takes_every_temporary_file_with_it) {
    const int signals[] = {SIGINT,    SIGTERM, SIGHUP,  SIGQUIT, SIGALRM, SIGUSR1,  SIGUSR2,
                           SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPIPE, SIGRTMIN, SIGSYS};
    for (int signal_number : signals) {
        SCOPED_TRACE(strsignal(signal_number));
        temp_folder folder;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const rlimit no_core{0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            output_file figures, plot;
            if (!figures.open(folder.path("g.csv")) || !plot.open(folder.path("g.svg"))) _exit(3);
            figures.write(std::string(200000, 'y'));
            plot.write("<svg");
            raise(signal_number);
            _exit(4);
        }
        EXPECT_EQ(wait_for(child), 128 + signal_number);
        EXPECT_EQ(entries(folder.path()), 0u);
    }
}

// exit() runs no destructors of the command's own, yet leaves nothing; a
// signal the user had ignored stays ignored, and the file is written.
TEST(output_file, an_exit_leaves_nothing_and_an_ignored_signal_stays_ignored) {
    temp_folder folder;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        static output_file out;
        if (!out.open(folder.path("out.csv"))) _exit(3);
        std::exit(5);
    }
    EXPECT_EQ(wait_for(child), 5);
    EXPECT_EQ(entries(folder.path()), 0u);

    child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGHUP, SIG_IGN);
        output_file out;
        if (!out.open(folder.path("out.csv"))) _exit(3);
        raise(SIGHUP);
        out.write("kept");
        _exit(out.commit() ? 0 : 6);
    }
    EXPECT_EQ(wait_for(child), 0);
    EXPECT_EQ(contents(folder.path("out.csv")), "kept");
}

TEST(output_file, a_file_replaced_keeps_its_mode_and_its_symbolic_link) {
    temp_folder folder;
    const std::string secret = folder.write("secret.txt", "old");
    ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
    // A group the file is given, which a new file would not get (root may).
    const bool regrouped = geteuid() == 0 && chown(secret.c_str(), -1, 65534) == 0;
    fs::create_symlink("secret.txt", folder.path("link"));
    ASSERT_TRUE(write_whole(folder.path("link"), "new"));
    EXPECT_TRUE(fs::is_symlink(folder.path("link")));
    EXPECT_EQ(contents(secret), "new");
    struct stat st {};
    ASSERT_EQ(stat(secret.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    if (regrouped) {
        EXPECT_EQ(st.st_gid, 65534u);
    }
    EXPECT_EQ(entries(folder.path()), 2u);

    // A link to nothing yet: its target is made, the link stays.
    fs::create_symlink("later.txt", folder.path("dangling"));
    ASSERT_TRUE(write_whole(folder.path("dangling"), "made"));
    EXPECT_TRUE(fs::is_symlink(folder.path("dangling")));
    EXPECT_EQ(contents(folder.path("later.txt")), "made");
}

TEST(output_file, a_hard_link_sees_the_new_content) {
    temp_folder folder;
    const std::string first = folder.write("first.txt", "old and longer");
    fs::create_hard_link(first, folder.path("second.txt"));
    ASSERT_TRUE(write_whole(first, "new"));
    EXPECT_EQ(contents(folder.path("second.txt")), "new");
    EXPECT_EQ(fs::hard_link_count(first), 2u);
    EXPECT_EQ(entries(folder.path()), 2u);
}

TEST(output_file, a_loop_of_links_is_an_error) {
    temp_folder folder;
    fs::create_symlink("b", folder.path("a"));
    fs::create_symlink("a", folder.path("b"));
    std::string error;
    EXPECT_FALSE(write_whole(folder.path("a"), "x", &error));
    EXPECT_EQ(error, "can't write " + folder.path("a") + ": " + std::strerror(ELOOP));
    EXPECT_TRUE(fs::is_symlink(folder.path("a")));
    EXPECT_EQ(entries(folder.path()), 2u);
}

// The reader gets every byte through the FIFO, which stays a FIFO.
TEST(output_file, a_fifo_is_written_into) {
    temp_folder folder;
    const std::string fifo = folder.path("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string text(100000, 'f');
    const pid_t reader = fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) _exit(contents(fifo) == text ? 0 : 1);
    const bool written = write_whole(fifo, text);
    if (!written) kill(reader, SIGKILL);
    EXPECT_TRUE(written);
    EXPECT_EQ(wait_for(reader), 0);
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(entries(folder.path()), 1u);
}

// A link whose target is no name (a pipe under /proc/self/fd, as
// /dev/stdout is): written into, through the kernel's own following.
TEST(output_file, a_pipe_named_through_proc_is_written_into) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const std::string name = "/proc/self/fd/" + std::to_string(ends[1]);
    if (access(name.c_str(), F_OK) != 0) GTEST_SKIP() << "no /proc here";
    EXPECT_TRUE(write_whole(name, "through the pipe"));
    close(ends[1]);
    char got[64] = {};
    EXPECT_EQ(read(ends[0], got, sizeof got - 1), 16);
    EXPECT_STREQ(got, "through the pipe");
    close(ends[0]);
}

// Device nodes made in the folder: 1,7 fills no byte (ENOSPC), 1,3 takes all.
TEST(output_file, a_device_is_written_into_and_its_errors_reported) {
    temp_folder folder;
    const std::string full = folder.path("full");
    const std::string null = folder.path("null");
    if (mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0 ||
        mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "no device nodes made here (not root, or not allowed): "
                     << std::strerror(errno);
    std::string error;
    EXPECT_FALSE(write_whole(full, "x", &error));
    EXPECT_EQ(error, "can't write " + full + ": " + std::strerror(ENOSPC));
    EXPECT_TRUE(write_whole(null, std::string(300000, 'n')));
    fs::create_symlink("null", folder.path("to_null"));
    EXPECT_TRUE(write_whole(folder.path("to_null"), "x"));
    EXPECT_TRUE(fs::is_character_file(full));
    EXPECT_TRUE(fs::is_character_file(null));
    EXPECT_TRUE(fs::is_symlink(folder.path("to_null")));
    EXPECT_EQ(entries(folder.path()), 3u);
}

// An ordinary user, in a folder it may write: a read-only file, its own or
// another's, is refused as the shell refuses it, and another's file that it
// may write is written in place, keeping its owner.
TEST(output_file, a_read_only_file_is_refused_and_anothers_written_in_place) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to write as another user";
    temp_folder folder;
    ASSERT_EQ(chmod(folder.path().c_str(), 0777), 0);
    const std::string locked = folder.write("locked.txt", "old");
    const std::string own = folder.write("own.txt", "old");
    const std::string open = folder.write("open.txt", "old");
    ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
    ASSERT_EQ(chown(own.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(own.c_str(), 0444), 0);
    ASSERT_EQ(chmod(open.c_str(), 0666), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(9);
        std::string error;
        if (write_whole(locked, "new", &error)) _exit(1);
        if (error != "can't write " + locked + ": " + std::strerror(EACCES)) _exit(2);
        if (write_whole(own, "new")) _exit(4);
        _exit(write_whole(open, "new") ? 0 : 3);
    }
    EXPECT_EQ(wait_for(child), 0);
    EXPECT_EQ(contents(locked), "old");
    EXPECT_EQ(contents(own), "old");
    EXPECT_EQ(contents(open), "new");
    struct stat st {};
    ASSERT_EQ(stat(open.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    EXPECT_EQ(entries(folder.path()), 3u);
}

TEST(output_file, same_file_is_told_by_the_file_not_by_its_spelling) {
    temp_folder folder;
    const std::string a = folder.write("a.txt", "a");
    fs::create_symlink("a.txt", folder.path("link"));
    fs::create_hard_link(a, folder.path("hard"));
    const std::string here = folder.path().string();
    struct case_row {
        std::string one, other;
        bool same;
    };
    const case_row cases[] = {
        {a,                      here + "/./a.txt",                                              true },
        {a,                      folder.path("link"),                                            true },
        {a,                      folder.path("hard"),                                            true },
        {a,                      folder.path("b.txt"),                                           false},
        {folder.path("new.svg"), here + "/../" + folder.path().filename().string() + "/new.svg",
         true                                                                                         },
        {folder.path("new.svg"), folder.path("new.csv"),                                         false},
        {"-",                    "",                                                             true },
        {"-",                    a,                                                              false},
    };
    for (const case_row& c : cases) {
        SCOPED_TRACE(c.one + " and " + c.other);
        EXPECT_EQ(same_file(c.one, c.other), c.same);
        EXPECT_EQ(same_file(c.other, c.one), c.same);
    }
}

}  // namespace
}  // namespace ravelbox::lab
