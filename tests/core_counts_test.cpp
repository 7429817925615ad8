#include "posix/threads/core_counts.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace calcola {
namespace {

// /proc/stat as the kernel writes it, with `busy` and `idle` ticks spread
// over the fields of each core.
std::string stat_text(const std::vector<CoreTime>& cores, unsigned running) {
    std::string text = "cpu  100 0 50 9000 3 0 2 0 0 0\n";
    for (const CoreTime& c : cores) {
        // user nice system idle iowait irq softirq steal guest guest_nice
        text += "cpu" + std::to_string(c.core) + " " + std::to_string(c.busy - c.busy / 2) + " 0 " +
                std::to_string(c.busy / 2) + " " + std::to_string(c.idle) + " 0 0 0 0 0 0\n";
    }
    text += "intr 123456 0 0 1 2 3 4 5 6 7 8 9\nctxt 98765\nbtime 1700000000\nprocesses 4242\n";
    // Appended piece by piece: g++ 12 on 32-bit ARM warns (-Wrestrict) of
    // a literal + std::string&& that it has inlined, wrongly.
    text += "procs_running ";
    text += std::to_string(running);
    text += "\nprocs_blocked 0\nsoftirq 1 2 3\n";
    return text;
}

TEST(CoreReading, PerCoreTimesAndTheRunnableThreads) {
    const CoreReading reading =
        parse_core_reading(stat_text({{0, 1200, 800}, {1, 7, 3993}, {14, 123456789012, 5}}, 17));
    ASSERT_TRUE(reading.valid);
    ASSERT_EQ(reading.cores.size(), 3u);
    EXPECT_EQ(reading.cores[0].core, 0);
    EXPECT_EQ(reading.cores[0].busy, 1200u);
    EXPECT_EQ(reading.cores[0].idle, 800u);
    EXPECT_EQ(reading.cores[2].core, 14);
    EXPECT_EQ(reading.cores[2].busy, 123456789012u);
    EXPECT_EQ(reading.running, 17u);
    // Iowait is idle time, irq, softirq and steal busy time.
    const CoreReading fields = parse_core_reading("cpu3 1 2 3 4 5 6 7 8 9 10\nprocs_running 1\n");
    ASSERT_EQ(fields.cores.size(), 1u);
    // The last two fields, the guest times, count in neither sum, since the kernel already
    // includes them in user and nice. Here busy is 27 and idle 9.
    EXPECT_EQ(fields.cores[0].busy, 1u + 2 + 3 + 6 + 7 + 8);
    EXPECT_EQ(fields.cores[0].idle, 4u + 5);
}

// A reading is valid only with at least one numbered core and a runnable count.
TEST(CoreReading, IncompleteTextsAreNotValid) {
    EXPECT_FALSE(parse_core_reading("").valid);
    EXPECT_FALSE(parse_core_reading("cpu0 1 2 3 4 5 6 7 8\n").valid) << "no runnable count";
    EXPECT_FALSE(parse_core_reading("cpu  1 2 3 4 5\nprocs_running 3\n").valid) << "only the whole machine";
    EXPECT_TRUE(parse_core_reading("cpu0 1 2 3 4 5 6 7 8").cores.size() == 1) << "a last line without its end";
    EXPECT_TRUE(parse_core_reading("cpu0 1 2\nprocs_running 3\n").cores.empty()) << "too few fields";
}

// Two readings of cores 0 .. 3, `interval` ticks apart, with each core busy
// for the given share of them.
struct Interval {
    CoreReading earlier;
    CoreReading now;
};
// Both readings start from 5000 busy and 5000 idle ticks, so only the differences carry the
// shares: 0.9 of 200 ticks ends at 5180 busy and 5020 idle.
Interval interval_of(std::uint64_t interval, const std::vector<double>& busy_shares, unsigned running) {
    std::vector<CoreTime> before, after;
    for (int core = 0; core < static_cast<int>(busy_shares.size()); ++core) {
        const auto busy = static_cast<std::uint64_t>(busy_shares[static_cast<std::size_t>(core)] * interval);
        before.push_back({core, 5000, 5000});
        after.push_back({core, 5000 + busy, 5000 + interval - busy});
    }
    return {parse_core_reading(stat_text(before, 1)), parse_core_reading(stat_text(after, running))};
}

TEST(ChooseCores, EachCoreJudgedByItsOwnTimesWhenTheIntervalTells) {
    const std::vector<int> allowed{0, 1, 2, 3};
    // 2 s apart: cores 1 and 3 busy, 2 idle; the caller on core 0, whatever
    // its own times, works there.
    const Interval typed = interval_of(200, {0.9, 1.0, 0.1, 0.6}, 4);
    // Cores 0 and 2 make the two idle ones. Counting runnable threads instead would leave 4 - 3 =
    // 1, so the result also shows that the times were used.
    const CoreChoice choice = choose_cores(allowed, 4, typed.earlier, typed.now, 4, 0);
    EXPECT_EQ(choice.counts.allowed, 4u);
    EXPECT_EQ(choice.counts.idle, 2u);
    EXPECT_EQ(choice.placement, (std::vector<int>{2, 1, 3})) << "the idle core first, the caller's left out";
}

TEST(ChooseCores, WithoutTimesThatTellTheRunnableThreadsGoFirstToTheCoresNotAllowed) {
    struct Case {
        const char* situation;
        std::vector<int> allowed;
        unsigned machine;
        unsigned running;  // this thread included
        unsigned idle;
    };
    const Case cases[] = {
        {"a quiet machine", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 15, 1, 15},
        {"three others on all cores", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 15, 4, 12},
        {"a busy process on every core", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 15, 16, 1},
        {"two cores, others on the other thirteen", {0, 1}, 15, 14, 2},
        {"two cores, fourteen others", {0, 1}, 15, 15, 1},
        {"one core", {5}, 15, 1, 1},
        {"the runnable count unknown", {0, 1, 2, 3}, 4, 0, 4},
    };
    for (const Case& c : cases) {
        const CoreChoice choice =
            choose_cores(c.allowed, c.machine, CoreReading{}, CoreReading{}, c.running, c.allowed[0]);
        EXPECT_EQ(choice.counts.allowed, c.allowed.size()) << c.situation;
        EXPECT_EQ(choice.counts.idle, c.idle) << c.situation;
        EXPECT_EQ(choice.placement.size(), c.allowed.size() - 1) << c.situation;
        EXPECT_EQ(std::count(choice.placement.begin(), choice.placement.end(), c.allowed[0]), 0) << c.situation;
    }
    // Cores that cannot be judged are placed on nearest the caller's first:
    // other work is mostly kept on ranges of cores, and the caller's was idle.
    const CoreChoice around = choose_cores({0, 1, 2, 3, 4, 5, 6, 7, 8}, 9, CoreReading{}, CoreReading{}, 1, 6);
    EXPECT_EQ(around.placement, (std::vector<int>{7, 5, 8, 4, 3, 2, 1, 0}));
    // Readings a millisecond apart tell nothing: the same as none.
    const Interval instant = interval_of(0, {1, 1, 0, 0}, 1);
    EXPECT_EQ(choose_cores({0, 1, 2, 3}, 4, instant.earlier, instant.now, 1, 0).counts.idle, 4u);
}

TEST(CoreList, CountsTheCoresAsTheKernelListsThem) {
    struct Case {
        const char* list;
        unsigned count;
    };
    const Case cases[] = {
        {"0-14", 15}, {"0", 1},    {"0-3,8,10-11", 7}, {"2,4,6", 3}, {"", 0},   {"0-", 0},
        {"3-1", 0},   {"0,,1", 0}, {"a", 0},           {"0-3x", 0},  {"1,", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(count_core_list(c.list), c.count) << '"' << c.list << '"';
}

TEST(CoreWatch, ThisMachine) {
    CoreWatch watch;
    const ProcessorCores cores = watch.look();
    EXPECT_GE(cores.allowed, 1u);
    EXPECT_GE(cores.idle, 1u);
    EXPECT_LE(cores.idle, cores.allowed);
    EXPECT_EQ(cores.allowed, allowed_cores().size());
    EXPECT_LE(watch.cores_for_workers(1000).size(), cores.allowed - 1);
    EXPECT_GT(read_running_threads(), 0u) << "this thread at least";
    EXPECT_TRUE(read_core_reading().valid);
    EXPECT_EQ(machine_core_count(), static_cast<unsigned>(sysconf(_SC_NPROCESSORS_ONLN)));
}

}  // namespace
}  // namespace calcola
