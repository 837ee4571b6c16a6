// What /proc tells about a process: its CPU time and its memory.
#pragma once

#include <sys/types.h>

namespace ravelbox::bench {

struct process_sample {
    double cpu_seconds = 0;  // user + system
    long rss_kib = 0;        // VmRSS
    long hwm_kib = 0;        // VmHWM, the peak
    long wakeups = 0;        // times one of its threads was put on a CPU (schedstat)
};
process_sample sample_process(pid_t pid);

}  // namespace ravelbox::bench
