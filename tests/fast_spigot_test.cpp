#include "calculator/evaluation/fast_spigot.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <fstream>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "calculator/evaluation/exact_domain.hpp"
#include "calculator/evaluation/kernel_choice.hpp"
#include "calculator/evaluation/kernels.hpp"
#include "calculator/evaluation/straight_spigot.hpp"
#include "calculator/sizing.hpp"
#include "parallel/thread_pool.hpp"
#include "posix/threads/core_counts.hpp"
#include "posix/threads/core_placement.hpp"
#include "spigot_reference.hpp"

namespace calcola {
namespace {

using namespace spigot_reference;

void expect_fast_matches_straight(double n, const std::vector<unsigned>& thread_counts) {
    for (const Mismatch& m : fast_mismatches(n, thread_counts))
        ADD_FAILURE() << "N = " << n << ", path " << path_name(m.path) << ", threads " << m.threads << ": "
                      << m.difference;
}

// The smallest whole request that gets `terms` terms (every term count from
// 11 on has one: log10(K) > 1 there).
int first_request_with(int terms) {
    int n = -13;
    while (static_cast<int>(term_count(n)) < terms) ++n;
    return n;
}

// Every whole request from -13 (one group, the sink) until the term count
// has passed twice the widest kernel's lanes: K mod each kernel's lane count
// and the pair count mod it take every value, odd K and even, with every
// short array. (tests/sweeps goes on to 3000.)
TEST(FastSpigot, EveryLaneResidueMatchesStraight) {
    for (int n = -13; static_cast<int>(term_count(n)) <= 2 * max_pass_lanes + 2; ++n)
        expect_fast_matches_straight(n, thread_counts_to_test);
}

// The block counts at which the stages of two and of eight threads change
// length, with a pair less and more: K = 2·L·b − 1 .. 2·L·b + 2 for L lanes
// and b blocks, for every kernel's lane count, as far as K stays small
// enough for the unit suite.
TEST(FastSpigot, BlockAndStageEdgesMatchStraight) {
    for (const SpigotPath path : paths_to_test()) {
        const int lanes = kernel_row(path).lane_count();
        for (const int blocks : {2, 3, 6, 7, 12, 13, 24, 25, 36}) {
            if (2 * lanes * blocks > 1300) break;
            for (int terms = 2 * lanes * blocks - 1; terms <= 2 * lanes * blocks + 2; ++terms)
                expect_fast_matches_straight(first_request_with(terms), thread_counts_to_test);
        }
    }
}

TEST(FastSpigot, FractionalRequestsMatchStraight) {
    // Used as typed: the sizes come from the fraction, up to the largest
    // term count below 50000 (49999.5 gives K = 13527).
    const double requests[] = {-13.5, -7.5, -6.5, -0.5, 0.5, 2.5, 99.9, 1234.567, 2500.5, 7777.7, 49999.5};
    for (const double n : requests) expect_fast_matches_straight(n, thread_counts_to_test);
}

// (25000 and 38000 are in tests/sweeps.)
TEST(FastSpigot, LargeRequestsMatchStraight) {
    std::vector<unsigned> thread_counts = thread_counts_to_test;
    thread_counts.push_back(0);  // the evaluation's own choice, as the calculator calls it
    for (const double n : {3001.0, 5000.0, 12345.0, 49999.0}) expect_fast_matches_straight(n, thread_counts);
}

// The program's own way: the cores as the POSIX host sees them, its workers
// made ready ahead and released at the end.
TEST(FastSpigot, OnThePosixHostsWorkersMatchesStraight) {
    CoreWatch watch;
    CorePlacement placement(watch);
    ThreadPool workers(placement);
    const ProcessorCores cores = watch.look();
    for (const double n : {12345.0, 49999.0, 49999.5}) {
        const RequestSizes sizes = sizes_for(n);
        std::vector<double> digits = fresh_digits(sizes.group_count);
        prepare_evaluation(sizes.term_count, sizes.group_count, cores, workers);
        evaluate_e(digits, sizes.term_count, sizes.group_count, cores, workers).finish();
        EXPECT_EQ(first_difference(straight_digits(n), digits), "") << "N = " << n;
    }
}

// The calculator's evaluation returns while its last stages still run: each
// element read once waited for is already the straight one, and the finish
// completes the array (the lone pass of an odd K included) and releases the
// workers.
TEST(FastSpigot, TheTailGivesEachElementOnceFinal) {
    for (const double n : {49999.0, 49999.5}) {
        const RequestSizes sizes = sizes_for(n);
        const std::vector<double>& expected = straight_digits(n);
        std::vector<double> digits = fresh_digits(sizes.group_count);
        ScriptedWorkers workers(7);
        EvaluationTail tail = evaluate_e(digits, sizes.term_count, sizes.group_count, test_cores, workers);
        for (int i = 2; i <= sizes.group_count + 1; ++i) {
            tail.wait_until_final(i);
            ASSERT_EQ(std::bit_cast<std::uint64_t>(digits[static_cast<std::size_t>(i)]),
                      std::bit_cast<std::uint64_t>(expected[static_cast<std::size_t>(i)]))
                << "N = " << n << ", element " << i;
        }
        tail.finish();
        EXPECT_EQ(first_difference(expected, digits), "") << "N = " << n;
        EXPECT_GT(workers.shares_started(), 0u) << "N = " << n << ": the work was shared out";
        EXPECT_EQ(workers.releases(), 1) << "N = " << n;
    }
}

// Both evaluations agreeing is not enough: the digits must be those of e.
TEST(FastSpigot, GivesTheDecimalsOfE) {
    struct Case {
        double n;
        int first_index;  // of the groups listed
        std::vector<double> groups;
    };
    const Case cases[] = {
        {100,
         1,
         {2, 7182818, 2845904, 5235360, 2874713, 5266249, 7757247, 936999, 5957496, 6967627, 7240766, 3035354, 7594571,
          3821785, 2516642, 7427466}},
        {49999, 7142, {7573031, 4665624, 8580963}},
    };
    for (const Case& c : cases) {
        const std::vector<double> digits = fast_digits(c.n, 0, SpigotPath::automatic);
        for (std::size_t g = 0; g < c.groups.size(); ++g)
            EXPECT_EQ(digits[c.first_index + g], c.groups[g]) << "N = " << c.n << ", element " << c.first_index + g;
    }
}

// Requests below -13 leave no groups (M <= 0): each pass only adds 1 to the
// integer part.
TEST(FastSpigot, RequestsWithoutGroupsMatchStraight) {
    for (const double n : {-14.0, -20.5, -27.0}) expect_fast_matches_straight(n, thread_counts_to_test);
}

TEST(FastSpigotThreads, NeverMoreThanTheCoresAndNoneForSmallRequests) {
    struct Case {
        RequestSizes sizes;
        unsigned requested;
        ProcessorCores cores;
        unsigned at_most;
    };
    const Case cases[] = {
        {{74, 17}, 0, {8, 8}, 1},                                          // N = 100: no threads of its own choice
        {{980, 360}, 0, {8, 8}, 1},                                        // N = 2500
        {{11, 2}, 8, {8, 8}, 1},                                           // a single block of passes cannot be shared
        {{13526, 7145}, 0, {15, 15}, 15}, {{13526, 7145}, 0, {15, 2}, 2},  // other work on the other cores
        {{13526, 7145}, 0, {2, 2}, 2},    {{13526, 7145}, 0, {1, 1}, 1},
        {{13526, 7145}, 1000, {4, 1}, 4},  // asked for: as many as allowed, idle or not
        {{13526, 7145}, 1, {8, 8}, 1},
    };
    for (const Case& c : cases) {
        const unsigned threads = spigot_thread_count(c.sizes.term_count, c.sizes.group_count, c.requested, c.cores);
        EXPECT_GE(threads, 1u);
        EXPECT_LE(threads, c.at_most) << "K = " << c.sizes.term_count << ", asked for " << c.requested << ", cores "
                                      << c.cores.allowed << "/" << c.cores.idle;
    }
    EXPECT_FALSE(threads_may_pay(980, 360));
    EXPECT_TRUE(threads_may_pay(13526, 7145));
    // Where threads may not pay the cores are not asked: the evaluation then
    // takes one thread whatever they are.
    for (const RequestSizes sizes : {RequestSizes{1863, 715}, {3251, 1431}, {6010, 2860}, {13526, 7145}}) {
        if (!threads_may_pay(sizes.term_count, sizes.group_count)) {
            EXPECT_EQ(spigot_thread_count(sizes.term_count, sizes.group_count, 0, {64, 64}), 1u) << sizes.term_count;
        }
    }
}

// The kernels on their own, at the edge of the exactness domain: the largest
// pair divisors with the largest remainders and groups (every dividend
// (d − 1)·10^7 + 9,999,999 in the first lane), random values over the whole
// domain, the smallest divisors and idle lanes, against whole-number
// division in 64-bit integers.
struct KernelCase {
    const char* property;
    std::vector<std::int64_t> divisors;  // one per lane; 1 for idle lanes
    std::vector<std::int64_t> carries;
    std::vector<std::int64_t> groups;  // A(2) .. A(M)
};

constexpr std::int64_t group_base = 10'000'000;

std::int64_t largest_pair_divisor(int lane) {
    const std::int64_t k = max_term_count - 2 * lane;
    return k * (k - 1);
}

std::vector<KernelCase> kernel_cases(int lane_count) {
    std::mt19937_64 random(20261223);
    KernelCase largest{"largest divisors, remainders and groups", {}, {}, {}};
    KernelCase spread{"random remainders and groups under the largest divisors", {}, {}, {}};
    KernelCase smallest{"smallest divisors and idle lanes", {}, {}, {}};
    for (int p = 0; p < lane_count; ++p) {
        const std::int64_t d = largest_pair_divisor(p);
        largest.divisors.push_back(d);
        largest.carries.push_back(d - 1);
        spread.divisors.push_back(d);
        spread.carries.push_back(static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(d)));
        const std::int64_t small = p < lane_count / 2 ? (p + 2) * (p + 1) : 1;
        smallest.divisors.push_back(small);
        smallest.carries.push_back(small == 1 ? 0 : small - 1);
    }
    for (int j = 0; j < 300; ++j) {
        largest.groups.push_back(group_base - 1);
        spread.groups.push_back(static_cast<std::int64_t>(random() % group_base));
        smallest.groups.push_back(j % 2 == 0 ? group_base - 1 : 0);
    }
    return {largest, spread, smallest};
}

// The lanes one after the other, each a long division of the groups.
void divide_exactly(KernelCase& c) {
    for (std::size_t p = 0; p < c.divisors.size(); ++p) {
        for (std::int64_t& group : c.groups) {
            const std::int64_t dividend = c.carries[p] * group_base + group;
            group = dividend / c.divisors[p];
            c.carries[p] = dividend % c.divisors[p];
        }
    }
}

template <LaneKernel Kernel>
void expect_kernel_divides_exactly() {
    for (KernelCase c : kernel_cases(Kernel::lane_count)) {
        const int group_count = static_cast<int>(c.groups.size()) + 1;
        std::vector<double> digits(static_cast<std::size_t>(group_count) + 2, 0.0);
        for (std::size_t j = 0; j < c.groups.size(); ++j) digits[j + 2] = static_cast<double>(c.groups[j]);
        double divisors[max_pass_lanes];
        double carries[max_pass_lanes];
        for (int p = 0; p < Kernel::lane_count; ++p) {
            divisors[p] = static_cast<double>(c.divisors[p]);
            carries[p] = static_cast<double>(c.carries[p]);
        }
        const PassBlock block{digits.data(), group_count, divisors, carries};
        typename Kernel::Lanes lanes;
        Kernel::start(lanes, block);
        Kernel::run(lanes, block, group_count + 1);
        Kernel::finish(lanes, block);

        divide_exactly(c);
        for (std::size_t j = 0; j < c.groups.size(); ++j)
            ASSERT_EQ(digits[j + 2], static_cast<double>(c.groups[j])) << c.property << ", group " << j + 2;
        for (int p = 0; p < Kernel::lane_count; ++p)
            ASSERT_EQ(carries[p], static_cast<double>(c.carries[p])) << c.property << ", lane " << p;
    }
}

// Every kernel that this processor runs, the portable one always: it is
// exact where the x87 keeps the doubles wider, too (wavefront_steps.hpp).
TEST(FastSpigotKernels, QuotientsExactAtTheEdgeOfTheDomain) {
    for (const SpigotPath path : paths_to_test()) {
        SCOPED_TRACE(path_name(path));
        visit_kernel(path, []<LaneKernel Kernel>() {
            expect_kernel_divides_exactly<Kernel>();
            return 0;
        });
    }
}

// The widest kernel that the processor runs, except for the smallest
// requests, which take the widest that the build guarantees without
// asking; a path that the processor lacks runs portable.
TEST(FastSpigotKernels, TheChoiceTakesTheWidestKernelThatRuns) {
    const std::vector<SpigotPath> supported = paths_to_test();
    ASSERT_FALSE(supported.empty());
    EXPECT_EQ(choose_kernel(SpigotPath::automatic, steps_for_wider_kernels).path, supported.front());
    const KernelRow& small = choose_kernel(SpigotPath::automatic, steps_for_wider_kernels - 1);
    EXPECT_TRUE(build_features().*small.available) << small.name;
    for (const KernelRow& row : kernel_table) {
        const SpigotPath expected = spigot_path_supported(row.path) ? row.path : SpigotPath::portable;
        EXPECT_EQ(choose_kernel(row.path, 0).path, expected) << row.name;
        if (build_features().*row.available && row.compiled()) {
            EXPECT_TRUE(spigot_path_supported(row.path)) << row.name << ": the build guarantees it";
        }
    }
}

#if defined(__SANITIZE_ADDRESS__)
#define CALCOLA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CALCOLA_ADDRESS_SANITIZER 1
#endif
#endif

// The address space this process uses now, in bytes.
std::size_t address_space_in_use() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// With too little address space for every thread's stack, the evaluation
// runs on the threads it could have, or on none, and still gives the same
// array. (The address sanitizer reserves more address space than any limit
// here would allow.)
TEST(FastSpigotThreads, ThreadsThatCannotBeHadLeaveTheResultUnchanged) {
#ifdef CALCOLA_ADDRESS_SANITIZER
    GTEST_SKIP() << "the address sanitizer needs the address space";
#else
    const RequestSizes sizes = sizes_for(49999);
    const std::vector<double>& expected = straight_digits(49999);
    CoreWatch watch;
    const ProcessorCores cores = watch.look();
    rlimit original{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &original), 0);
    // Room for none of the workers' stacks and the shares' lanes, then for
    // a few of them.
    for (const std::size_t headroom : {std::size_t{64} << 10, std::size_t{400} << 10, std::size_t{4} << 20}) {
        std::vector<double> digits = fresh_digits(sizes.group_count);
        CorePlacement placement(watch);
        ThreadPool workers(placement);
        rlimit limited = original;
        limited.rlim_cur = address_space_in_use() + headroom;
        ASSERT_EQ(setrlimit(RLIMIT_AS, &limited), 0);
        evaluate_e_fast(digits, sizes.term_count, sizes.group_count, 8, SpigotPath::automatic, cores, workers);
        ASSERT_EQ(setrlimit(RLIMIT_AS, &original), 0);
        EXPECT_EQ(first_difference(expected, digits), "") << "headroom " << (headroom >> 10) << " KiB";
    }
#endif
}

}  // namespace
}  // namespace calcola
