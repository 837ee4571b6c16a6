#include "process_sample.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace ravelbox::bench {

namespace {

// Nanoseconds on a CPU, summed over the process's threads, finer than the
// clock ticks of /proc/PID/stat; and how many times a thread was put on a
// CPU (each wake-up is one).
double scheduled_seconds(pid_t pid, long& wakeups) {
    std::error_code error;
    double total = 0;
    wakeups = 0;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double ns = 0, waited = 0;
        long slices = 0;
        if (schedstat >> ns >> waited >> slices) {
            total += ns / 1e9;
            wakeups += slices;
        }
    }
    return error ? -1 : total;
}

}  // namespace

process_sample sample_process(pid_t pid) {
    process_sample sample;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Fields after the command name, which is in parentheses and may hold spaces.
    std::size_t close = text.rfind(')');
    if (close != std::string::npos) {
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        unsigned long utime = 0, stime = 0;
        for (int i = 3; fields >> field; ++i) {
            if (i == 14) utime = std::stoul(field);
            if (i == 15) {
                stime = std::stoul(field);
                break;
            }
        }
        sample.cpu_seconds =
            static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    double scheduled = scheduled_seconds(pid, sample.wakeups);
    if (scheduled > 0) sample.cpu_seconds = scheduled;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:")) sample.rss_kib = std::atol(line.c_str() + 6);
        if (line.starts_with("VmHWM:")) sample.hwm_kib = std::atol(line.c_str() + 6);
    }
    return sample;
}

}  // namespace ravelbox::bench
