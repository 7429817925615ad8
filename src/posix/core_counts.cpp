/*
 * Estimates the idle cores by taking the machine's other runnable threads from its cores, kept
 * within what the process's affinity allows.
 */
#include "posix/core_counts.hpp"

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <thread>

namespace calcola {
namespace {

// The runnable threads of the whole machine: the fourth field of
// /proc/loadavg, "runnable/total". 0 when it cannot be read.
unsigned runnable_thread_count() {
    std::FILE* file = std::fopen("/proc/loadavg", "r");
    if (file == nullptr) return 0;
    double averages[3];
    unsigned runnable = 0;
    const int read = std::fscanf(file, "%lf %lf %lf %u/", &averages[0], &averages[1], &averages[2], &runnable);
    std::fclose(file);
    return read == 4 ? runnable : 0;
}

}  // namespace

unsigned allowed_core_count() {
    static const unsigned cores = [] {
        cpu_set_t allowed;
        if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
            return static_cast<unsigned>(std::max(1, CPU_COUNT(&allowed)));
        }
        // hardware_concurrency() may return 0 for unknown, hence the floor of 1.
        return std::max(1u, std::thread::hardware_concurrency());
    }();
    return cores;
}

unsigned idle_core_count() {
    const unsigned allowed = allowed_core_count();
    const unsigned machine = std::max(allowed, std::thread::hardware_concurrency());
    const unsigned runnable = runnable_thread_count();
    if (runnable == 0) return allowed;
    const unsigned others = runnable - 1;
    // With machine 8 and allowed 4, 6 runnable threads mean 5 others and 3 idle cores; 3 runnable
    // leave 6, cut to 4. Testing others first keeps the unsigned subtraction from wrapping.
    return others >= machine ? 1 : std::clamp(machine - others, 1u, allowed);
}

}  // namespace calcola
