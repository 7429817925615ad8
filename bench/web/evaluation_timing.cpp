/*
 * Sizes a digit array for a request, evaluates e in it on the calling thread, and either times
 * repeated runs or compares the fast result with the straight one.
 */
#include "bench/web/evaluation_timing.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include "calculator/evaluation/fast_spigot.hpp"
#include "calculator/evaluation/straight_spigot.hpp"
#include "calculator/sizing.hpp"

namespace calcola {

double median_evaluation_ms(int requested, int repetitions, double (*now_ms)()) {
    const int terms = static_cast<int>(term_count(requested));
    const int groups = static_cast<int>(group_count(requested));
    std::vector<double> digits(static_cast<std::size_t>(groups) + 2);
    std::vector<double> first;
    std::vector<double> times;
    NoWorkerThreads no_workers;
    for (int run = 0; run < repetitions; ++run) {
        std::fill(digits.begin(), digits.end(), 0.0);
        // Each run needs the array reset, since evaluation overwrites it; this stays outside the
        // timed span.
        digits[1] = 1.0;
        const double start = now_ms();
        evaluate_e_fast(digits, terms, groups, 1, SpigotPath::automatic, ProcessorCores{1, 1}, no_workers);
        times.push_back(now_ms() - start);
        if (first.empty()) first = digits;
        // Comparing bytes rather than values also tells 0.0 from -0.0; the first run is compared
        // with its own copy.
        if (std::memcmp(first.data(), digits.data(), digits.size() * sizeof(double)) != 0) return -1;
    }
    if (groups >= 2 && digits[2] != 7182818) return -1;
    std::sort(times.begin(), times.end());
    // For an even count this is the upper middle time: of 4 sorted runs, the third.
    return times[times.size() / 2];
}

}  // namespace calcola

namespace calcola {

bool fast_evaluation_exact(double requested) {
    const int terms = static_cast<int>(term_count(requested));
    const int groups = static_cast<int>(group_count(requested));
    // Must precede the allocation: a negative count could make the size wrap or leave no element
    // 1.
    if (groups < 1) return true;
    std::vector<double> fast(static_cast<std::size_t>(groups) + 2);
    std::vector<double> straight(fast.size());
    fast[1] = straight[1] = 1.0;
    NoWorkerThreads no_workers;
    evaluate_e_fast(fast, terms, groups, 1, SpigotPath::automatic, ProcessorCores{1, 1}, no_workers);
    evaluate_e_straight(straight, terms, groups);
    return std::memcmp(fast.data(), straight.data(), fast.size() * sizeof(double)) == 0;
}

}  // namespace calcola
