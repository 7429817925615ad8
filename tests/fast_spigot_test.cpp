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

#include "calculator/evaluation/avx2_fma_kernel.hpp"
#include "calculator/evaluation/avx512_kernel.hpp"
#include "calculator/evaluation/exact_domain.hpp"
#include "calculator/evaluation/portable_kernel.hpp"
#include "calculator/evaluation/straight_spigot.hpp"
#include "calculator/sizing.hpp"
#include "posix/core_counts.hpp"

namespace calcola {
namespace {

// The cores of the machine the tests run on, as the program would see them.
const ProcessorCores this_machine = processor_cores_now();

struct RequestSizes {
    int term_count;
    int group_count;
};

// The sizes the calculator gives a request of n decimals.
RequestSizes sizes_for(double n) { return {static_cast<int>(term_count(n)), static_cast<int>(group_count(n))}; }

// As the calculator prepares it: indices 0 .. M+1 (at least 0 .. 1), all 0, element 1 set to 1.
std::vector<double> fresh_digits(int group_count) {
    std::vector<double> digits(static_cast<std::size_t>(std::max(group_count + 2, 2)), 0.0);
    digits[1] = 1.0;
    return digits;
}

std::vector<double> straight_digits(double n) {
    const RequestSizes sizes = sizes_for(n);
    std::vector<double> digits = fresh_digits(sizes.group_count);
    evaluate_e_straight(digits, sizes.term_count, sizes.group_count);
    return digits;
}

std::vector<double> fast_digits(double n, unsigned thread_count, SpigotPath path) {
    const RequestSizes sizes = sizes_for(n);
    std::vector<double> digits = fresh_digits(sizes.group_count);
    evaluate_e_fast(digits, sizes.term_count, sizes.group_count, thread_count, path, this_machine);
    return digits;
}

std::vector<SpigotPath> paths_to_test() {
    std::vector<SpigotPath> paths{SpigotPath::portable};
    if (spigot_path_supported(SpigotPath::avx2_fma)) paths.push_back(SpigotPath::avx2_fma);
    if (spigot_path_supported(SpigotPath::avx512)) paths.push_back(SpigotPath::avx512);
    return paths;
}

const char* path_name(SpigotPath path) {
    switch (path) {
        case SpigotPath::avx2_fma: return "avx2_fma";
        case SpigotPath::avx512: return "avx512";
        case SpigotPath::portable: return "portable";
        case SpigotPath::automatic: break;
    }
    return "automatic";
}

// One thread, two, and as many as the machine has.
std::vector<unsigned> thread_counts_to_test() {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::vector<unsigned> counts{1, 2};
    if (cores > 2) counts.push_back(cores);
    return counts;
}

// Empty when both arrays have the same size and every element the same
// bits (so +0 and -0 differ); otherwise where and how they first differ.
std::string first_difference(const std::vector<double>& expected, const std::vector<double>& actual) {
    if (expected.size() != actual.size()) return "array sizes differ";
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (std::bit_cast<std::uint64_t>(expected[i]) != std::bit_cast<std::uint64_t>(actual[i]))
            return "element " + std::to_string(i) + ": straight " + std::to_string(expected[i]) + ", fast " +
                   std::to_string(actual[i]);
    }
    return {};
}

void expect_fast_matches_straight(double n, const std::vector<unsigned>& thread_counts) {
    const std::vector<double> expected = straight_digits(n);
    for (const SpigotPath path : paths_to_test()) {
        for (const unsigned threads : thread_counts) {
            EXPECT_EQ(first_difference(expected, fast_digits(n, threads, path)), "")
                << "N = " << n << ", path " << path_name(path) << ", threads " << threads;
        }
    }
}

// Every whole request from -13 (one group, the sink) to 3000 covers every
// block boundary of the lanes (K mod the lane count takes every value) and
// every short array; split in ranges of similar cost so they can run side
// by side.
struct RequestRange {
    int first;
    int last;
};

void PrintTo(const RequestRange& range, std::ostream* out) { *out << "N = " << range.first << " .. " << range.last; }

class FastSpigotWholeRequests : public testing::TestWithParam<RequestRange> {};

TEST_P(FastSpigotWholeRequests, MatchStraightInEveryElement) {
    const std::vector<unsigned> thread_counts = thread_counts_to_test();
    for (int n = GetParam().first; n <= GetParam().last; ++n) {
        const std::vector<double> expected = straight_digits(n);
        for (const SpigotPath path : paths_to_test()) {
            for (const unsigned threads : thread_counts) {
                const std::string difference = first_difference(expected, fast_digits(n, threads, path));
                ASSERT_EQ(difference, "") << "N = " << n << ", path " << path_name(path) << ", threads " << threads;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ranges, FastSpigotWholeRequests,
                         testing::Values(RequestRange{-13, 1500}, RequestRange{1501, 2200}, RequestRange{2201, 2650},
                                         RequestRange{2651, 3000}),
                         [](const testing::TestParamInfo<RequestRange>& info) {
                             const int first = info.param.first;
                             return (first < 0 ? "minus" + std::to_string(-first) : std::to_string(first)) + "_to_" +
                                    std::to_string(info.param.last);
                         });

TEST(FastSpigot, FractionalRequestsMatchStraight) {
    // Used as typed: the sizes come from the fraction, up to the largest
    // term count below 50000 (49999.5 gives K = 13527).
    const double requests[] = {-13.5, -7.5, -6.5, -0.5, 0.5, 2.5, 99.9, 1234.567, 2500.5, 7777.7, 49999.5};
    for (const double n : requests) expect_fast_matches_straight(n, thread_counts_to_test());
}

TEST(FastSpigot, LargeRequestsMatchStraight) {
    std::vector<unsigned> thread_counts = thread_counts_to_test();
    thread_counts.push_back(0);  // the evaluation's own choice, as the calculator calls it
    for (const double n : {3001.0, 5000.0, 12345.0, 25000.0, 38000.0, 49999.0})
        expect_fast_matches_straight(n, thread_counts);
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
    for (const double n : {-14.0, -20.5, -27.0}) expect_fast_matches_straight(n, thread_counts_to_test());
}

TEST(FastSpigotThreads, NeverMoreThanTheCoresAndNoneForSmallRequests) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    struct Case {
        RequestSizes sizes;
        unsigned requested;
        unsigned at_most;
    };
    const Case cases[] = {
        {{74, 17}, 0, 1},    // N = 100: no threads of its own choice
        {{980, 360}, 0, 1},  // N = 2500
        {{11, 2}, 8, 1},     // a single block of passes cannot be shared
        {{13526, 7145}, 0, cores}, {{13526, 7145}, 1000, cores}, {{13526, 7145}, 1, 1},
    };
    for (const Case& c : cases) {
        const unsigned threads =
            spigot_thread_count(c.sizes.term_count, c.sizes.group_count, c.requested, this_machine);
        EXPECT_GE(threads, 1u);
        EXPECT_LE(threads, c.at_most) << "K = " << c.sizes.term_count << ", asked for " << c.requested;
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

TEST(FastSpigotKernels, QuotientsExactAtTheEdgeOfTheDomain) {
    expect_kernel_divides_exactly<PortableKernel>();
    if (avx2_fma_available()) expect_kernel_divides_exactly<Avx2FmaKernel>();
    if (avx512_available()) expect_kernel_divides_exactly<Avx512Kernel>();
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
    const std::vector<double> expected = straight_digits(49999);
    rlimit original{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &original), 0);
    // Room for no thread stack (8 MiB each by default), then for about two.
    for (const std::size_t headroom : {std::size_t{4} << 20, std::size_t{20} << 20}) {
        std::vector<double> digits = fresh_digits(sizes.group_count);
        rlimit limited = original;
        limited.rlim_cur = address_space_in_use() + headroom;
        ASSERT_EQ(setrlimit(RLIMIT_AS, &limited), 0);
        evaluate_e_fast(digits, sizes.term_count, sizes.group_count, 8, SpigotPath::automatic, this_machine);
        ASSERT_EQ(setrlimit(RLIMIT_AS, &original), 0);
        EXPECT_EQ(first_difference(expected, digits), "") << "headroom " << (headroom >> 20) << " MiB";
    }
#endif
}

}  // namespace
}  // namespace calcola
