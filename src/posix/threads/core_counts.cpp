#include "posix/threads/core_counts.hpp"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <string>

namespace calcola {
namespace {

// Over the interval between two readings each core must have this many
// ticks (50 ms) for its own times to tell whether it was idle.
constexpr std::uint64_t ticks_to_judge = 5;

// Fields of a per-core line, in order: user nice system idle iowait irq
// softirq steal (guest and guest_nice are counted in user and nice).
constexpr int core_fields = 8;
constexpr bool field_is_idle[core_fields] = {false, false, false, true, true, false, false, false};

// The whole numbers of `text` from the start, as far as there are.
int read_numbers(std::string_view text, std::uint64_t* numbers, int capacity) {
    int count = 0;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (count < capacity) {
        while (p < end && *p == ' ') ++p;
        const auto [next, error] = std::from_chars(p, end, numbers[count]);
        if (error != std::errc()) break;
        p = next;
        ++count;
    }
    return count;
}

void read_line(std::string_view line, CoreReading& reading, bool& running_seen) {
    constexpr std::string_view running_key = "procs_running ";
    if (line.starts_with(running_key)) {
        std::uint64_t running = 0;
        running_seen = read_numbers(line.substr(running_key.size()), &running, 1) == 1;
        reading.running = static_cast<unsigned>(running);
        return;
    }
    // "cpu" alone is the whole machine; "cpuN" one core.
    if (!line.starts_with("cpu") || line.size() < 4 || line[3] < '0' || line[3] > '9') return;
    int core = 0;
    const auto [after_number, error] = std::from_chars(line.data() + 3, line.data() + line.size(), core);
    if (error != std::errc()) return;
    std::uint64_t fields[core_fields] = {};
    const std::string_view rest(after_number, static_cast<std::size_t>(line.data() + line.size() - after_number));
    if (read_numbers(rest, fields, core_fields) < 5) return;  // idle and iowait are there since Linux 2.6
    CoreTime time{core, 0, 0};
    for (int f = 0; f < core_fields; ++f) (field_is_idle[f] ? time.idle : time.busy) += fields[f];
    reading.cores.push_back(time);
}

const CoreTime* find_core(const CoreReading& reading, int core) {
    for (const CoreTime& time : reading.cores) {
        if (time.core == core) return &time;
    }
    return nullptr;
}

enum class Verdict { idle, busy, unknown };

Verdict judge(const CoreReading& earlier, const CoreReading& now, int core) {
    const CoreTime* before = earlier.valid ? find_core(earlier, core) : nullptr;
    const CoreTime* after = now.valid ? find_core(now, core) : nullptr;
    if (before == nullptr || after == nullptr || after->busy < before->busy || after->idle < before->idle)
        return Verdict::unknown;
    const std::uint64_t busy = after->busy - before->busy;
    const std::uint64_t idle = after->idle - before->idle;
    if (busy + idle < ticks_to_judge) return Verdict::unknown;
    return busy * 2 < busy + idle ? Verdict::idle : Verdict::busy;
}

// The cores nearest the caller's first, the one above before the one below
// at the same distance. Where the cores cannot be judged one by one, this
// is the best guess at the idle ones: the system started the program on an
// idle core, and other work is mostly kept on ranges of cores (taskset, a
// container's cores), so that the caller's neighbours are more often idle
// than the cores at the other end of the list.
void nearest_first(std::vector<int>& cores, int caller_core) {
    const auto distance = [caller_core](int core) {
        const int d = core - caller_core;
        return d > 0 ? 2 * d - 1 : -2 * d;
    };
    std::stable_sort(cores.begin(), cores.end(), [&](int a, int b) { return distance(a) < distance(b); });
}

}  // namespace

CoreReading parse_core_reading(std::string_view text) {
    CoreReading reading;
    bool running_seen = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        read_line(text.substr(0, end), reading, running_seen);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    reading.valid = running_seen && !reading.cores.empty();
    return reading;
}

CoreChoice choose_cores(const std::vector<int>& allowed, unsigned machine_cores, const CoreReading& earlier,
                        const CoreReading& now, unsigned running, int caller_core) {
    CoreChoice choice;
    const unsigned allowed_count = static_cast<unsigned>(std::max<std::size_t>(allowed.size(), 1));
    std::vector<int> idle, unknown, busy;
    for (const int core : allowed) {
        if (core == caller_core) continue;
        switch (judge(earlier, now, core)) {
            case Verdict::idle: idle.push_back(core); break;
            case Verdict::busy: busy.push_back(core); break;
            case Verdict::unknown: unknown.push_back(core); break;
        }
    }
    unsigned idle_count = 1 + static_cast<unsigned>(idle.size());  // the caller's own core
    if (!unknown.empty()) {
        // Not every core could be judged: the machine's runnable threads
        // other than this one, on the cores not allowed first.
        const unsigned machine = std::max(machine_cores, allowed_count);
        const unsigned others = running > 0 ? running - 1 : 0;
        const unsigned outside = machine - allowed_count;
        const unsigned on_allowed = others > outside ? others - outside : 0;
        const unsigned free = on_allowed >= allowed_count ? 1 : allowed_count - on_allowed;
        idle_count = std::max(idle_count, std::min(free, idle_count + static_cast<unsigned>(unknown.size())));
    }
    choice.counts = {allowed_count, std::clamp(idle_count, 1u, allowed_count)};
    for (std::vector<int>* cores : {&idle, &unknown, &busy}) {
        nearest_first(*cores, caller_core);
        choice.placement.insert(choice.placement.end(), cores->begin(), cores->end());
    }
    return choice;
}

const std::vector<int>& allowed_cores() {
    static const std::vector<int> cores = [] {
        std::vector<int> list;
        cpu_set_t set;
        if (sched_getaffinity(0, sizeof set, &set) == 0) {
            for (int core = 0; core < CPU_SETSIZE; ++core) {
                if (CPU_ISSET(core, &set)) list.push_back(core);
            }
        }
        if (list.empty()) list.push_back(sched_getcpu() >= 0 ? sched_getcpu() : 0);
        return list;
    }();
    return cores;
}

unsigned count_core_list(std::string_view list) {
    unsigned count = 0;
    const char* p = list.data();
    const char* const end = p + list.size();
    while (p != end) {
        unsigned first = 0;
        auto [next, error] = std::from_chars(p, end, first);
        if (error != std::errc()) return 0;
        unsigned last = first;
        if (next != end && *next == '-') {
            const auto [after, last_error] = std::from_chars(next + 1, end, last);
            if (last_error != std::errc() || last < first) return 0;
            next = after;
        }
        count += last - first + 1;
        if (next == end) break;
        if (*next != ',' || next + 1 == end) return 0;
        p = next + 1;
    }
    return count;
}

// The kernel's list of the online cores, read directly: the C library's
// count (sysconf) reads the same file through code of its own, three times
// as long on a cold start.
unsigned machine_core_count() {
    static const unsigned cores = [] {
        char text[256];
        const int fd = ::open("/sys/devices/system/cpu/online", O_RDONLY | O_CLOEXEC);
        const ssize_t got = fd < 0 ? -1 : ::read(fd, text, sizeof text);
        if (fd >= 0) ::close(fd);
        std::string_view list(text, got > 0 ? static_cast<std::size_t>(got) : 0);
        while (!list.empty() && (list.back() == '\n' || list.back() == ' ')) list.remove_suffix(1);
        const unsigned counted = got < static_cast<ssize_t>(sizeof text) ? count_core_list(list) : 0;
        if (counted > 0) return counted;
        const long online = sysconf(_SC_NPROCESSORS_ONLN);
        return online > 0 ? static_cast<unsigned>(online) : 1u;
    }();
    return cores;
}

CoreReading read_core_reading() {
    const int fd = ::open("/proc/stat", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string text;
    constexpr std::size_t chunk = 8192;
    for (;;) {
        const std::size_t size = text.size();
        text.resize(size + chunk);
        const ssize_t got = ::read(fd, text.data() + size, chunk);
        text.resize(size + static_cast<std::size_t>(got > 0 ? got : 0));
        if (got <= 0) break;
    }
    ::close(fd);
    return parse_core_reading(text);
}

unsigned read_running_threads() {
    const int fd = ::open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char text[128];
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0) return 0;
    // "0.52 0.58 0.59 3/1210 4242": the runnable threads before the slash.
    const std::string_view line(text, static_cast<std::size_t>(got));
    const std::size_t slash = line.find('/');
    const std::size_t blank = line.rfind(' ', slash);
    if (slash == std::string_view::npos || blank == std::string_view::npos) return 0;
    unsigned running = 0;
    std::from_chars(line.data() + blank + 1, line.data() + slash, running);
    return running;
}

void CoreWatch::mark() { first_ = read_core_reading(); }

// Without a first reading the cores cannot be told apart: the runnable
// count alone, from the smaller file, will do.
ProcessorCores CoreWatch::look() {
    const int caller = sched_getcpu();
    const std::vector<int>& allowed = allowed_cores();
    if (allowed.size() == 1) {  // one core: nothing else to know
        choice_ = {{1, 1}, {}};
        return choice_.counts;
    }
    const CoreReading now = first_.valid ? read_core_reading() : CoreReading{};
    const unsigned running = first_.valid ? now.running : read_running_threads();
    // The machine's cores matter only when other threads run.
    const unsigned machine = running > 1 ? machine_core_count() : static_cast<unsigned>(allowed.size());
    choice_ = choose_cores(allowed, machine, first_, now, running, caller);
    return choice_.counts;
}

std::vector<int> CoreWatch::cores_for_workers(unsigned count) const {
    const std::size_t n = std::min<std::size_t>(count, choice_.placement.size());
    return std::vector<int>(choice_.placement.begin(), choice_.placement.begin() + static_cast<std::ptrdiff_t>(n));
}

}  // namespace calcola
