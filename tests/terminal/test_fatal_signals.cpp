#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <vector>

#include "terminal/terminal_mode.h"

namespace ravelbox {
namespace {

// Every signal whose default action ends the process is caught, to put the
// terminal back first, but for those the program has another use for.
TEST(fatal_signals, every_signal_that_ends_the_process_by_default_restores_the_terminal) {
    std::vector<int> caught(128);
    caught.resize(static_cast<std::size_t>(fatal_signal_list(caught.data(), 128)));
    auto is_caught = [&](int s) {
        return std::find(caught.begin(), caught.end(), s) != caught.end();
    };

    const int not_ending[] = {SIGCHLD, SIGCONT, SIGSTOP, SIGTSTP,
                              SIGTTIN, SIGTTOU, SIGURG,  SIGWINCH};
    const int signal_thread[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGUSR1};
    for (int s = 1; s <= SIGRTMAX; ++s) {
        bool other_use =
            std::find(std::begin(not_ending), std::end(not_ending), s) != std::end(not_ending) ||
            std::find(std::begin(signal_thread), std::end(signal_thread), s) !=
                std::end(signal_thread);
        bool library_own = s > SIGSYS && s < SIGRTMIN;  // the C library's threads use them
        if (s == SIGKILL || library_own) {
            EXPECT_FALSE(is_caught(s)) << s;
        } else if (other_use) {
            EXPECT_FALSE(is_caught(s)) << "signal " << s << " has another use";
        } else {
            EXPECT_TRUE(is_caught(s)) << "signal " << s << " would leave the terminal raw";
        }
    }
}

}  // namespace
}  // namespace ravelbox
