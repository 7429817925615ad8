#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "parallel/processor_cores.hpp"

namespace calcola {

// The processor cores this process may run on and how busy each is, from
// the kernel's CPU affinity and /proc/stat.

// What /proc/stat tells of the cores at one moment: each core's time spent
// working and idle since the machine started (in the kernel's ticks, a
// hundredth of a second), and the runnable threads of the whole machine
// (this one included).
struct CoreTime {
    int core = 0;
    std::uint64_t busy = 0;  // user, nice, system, irq, softirq, steal
    std::uint64_t idle = 0;  // idle, iowait
};
struct CoreReading {
    std::vector<CoreTime> cores;
    unsigned running = 0;
    bool valid = false;  // the cores and the running count were both read
};

// The text of /proc/stat read: the per-core lines ("cpu3 ...") and
// "procs_running". Lines it does not know are skipped.
CoreReading parse_core_reading(std::string_view text);

// The cores that work may be shared out to: `counts` as ProcessorCores
// gives them, and the allowed cores other than the caller's, the idle ones
// first, where workers are placed.
struct CoreChoice {
    ProcessorCores counts;
    std::vector<int> placement;
};

// Each allowed core is judged by its own times between `earlier` and `now`
// when they are far enough apart for its tick counts to tell (idle when it
// worked less than half of the interval); the caller's core counts as idle,
// its thread being the one that works. Where they are not, as when the two
// readings are a millisecond apart, the machine's `running` threads other
// than the caller are taken to run first on the cores this process may not
// use, and the rest on allowed ones. Either reading may be invalid (not
// read); `running` is 0 when unknown.
CoreChoice choose_cores(const std::vector<int>& allowed, unsigned machine_cores, const CoreReading& earlier,
                        const CoreReading& now, unsigned running, int caller_core);

// The count of cores in a list as the kernel writes one ("0-3,8,10-11"), 0
// for a text that is not one.
unsigned count_core_list(std::string_view list);

// The cores this process may run on by number (its CPU affinity: taskset, a
// container), at least one; and the cores of the machine. Asked once each.
const std::vector<int>& allowed_cores();
unsigned machine_core_count();

// /proc/stat read now; invalid when it cannot be read.
CoreReading read_core_reading();
// The runnable threads of the machine now (/proc/loadavg); 0 when unknown.
unsigned read_running_threads();

// The host's view of the cores: a first reading where the interval until
// the cores are asked is long enough to tell the cores apart (the user
// typing the request), and the choice made when they are asked. /proc/stat
// counts in hundredths of a second, so two readings a millisecond apart,
// as on redirected streams, say nothing of a single core.
class CoreWatch {
  public:
    // Takes the first reading.
    void mark();
    // The counts now, against the first reading; the choice is kept for
    // placing workers.
    ProcessorCores look();
    // The cores for `count` workers: from the last look, at most `count`.
    std::vector<int> cores_for_workers(unsigned count) const;

  private:
    CoreReading first_;
    CoreChoice choice_;
};

}  // namespace calcola
