#pragma once

// What the tests of the evaluations share: the sizes of a request, the
// straight evaluation's array as the reference (computed once per run for
// each request, as the largest take over a second), the fast evaluation on
// chosen paths and threads, and a bit-for-bit comparison.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "calculator/evaluation/fast_spigot.hpp"
#include "calculator/evaluation/straight_spigot.hpp"
#include "calculator/sizing.hpp"
#include "scripted/scripted_workers.hpp"

namespace calcola::spigot_reference {

struct RequestSizes {
    int term_count;
    int group_count;
};

// The sizes the calculator gives a request of n decimals.
inline RequestSizes sizes_for(double n) { return {static_cast<int>(term_count(n)), static_cast<int>(group_count(n))}; }

// As the calculator prepares it: indices 0 .. M+1 (at least 0 .. 1), all 0,
// element 1 set to 1.
inline std::vector<double> fresh_digits(int group_count) {
    std::vector<double> digits(static_cast<std::size_t>(std::max(group_count + 2, 2)), 0.0);
    digits[1] = 1.0;
    return digits;
}

// The straight evaluation's array for a request of n, computed the first
// time it is asked for and kept for the rest of the run.
inline const std::vector<double>& straight_digits(double n) {
    static std::map<double, std::vector<double>> computed;
    const auto found = computed.find(n);
    if (found != computed.end()) return found->second;
    const RequestSizes sizes = sizes_for(n);
    std::vector<double> digits = fresh_digits(sizes.group_count);
    evaluate_e_straight(digits, sizes.term_count, sizes.group_count);
    return computed.emplace(n, std::move(digits)).first->second;
}

// The cores the evaluation is told of, whatever machine the tests run on,
// and workers of the test host: as many threads as asked for, each a plain
// thread, so that the work is shared out the same way everywhere. They stay
// ready from one test to the next and are never ended: a test's child
// process (fork) has none of their threads to join as it exits.
inline constexpr ProcessorCores test_cores{8, 8};

inline ScriptedWorkers& test_workers() {
    static ScriptedWorkers& workers = *new ScriptedWorkers(64);
    return workers;
}

inline std::vector<double> fast_digits(double n, unsigned thread_count, SpigotPath path,
                                       ProcessorCores cores = test_cores) {
    const RequestSizes sizes = sizes_for(n);
    std::vector<double> digits = fresh_digits(sizes.group_count);
    evaluate_e_fast(digits, sizes.term_count, sizes.group_count, thread_count, path, cores, test_workers());
    return digits;
}

// Every kernel that this build has and this processor runs.
inline std::vector<SpigotPath> paths_to_test() {
    std::vector<SpigotPath> paths;
    for (const KernelRow& row : kernel_table) {
        if (spigot_path_supported(row.path)) paths.push_back(row.path);
    }
    return paths;
}

inline const char* path_name(SpigotPath path) { return kernel_row(path).name; }

// One thread, two, and all of the test cores.
inline const std::vector<unsigned> thread_counts_to_test{1, 2, test_cores.allowed};

// Empty when both arrays have the same size and every element the same
// bits (so +0 and -0 differ); otherwise where and how they first differ.
inline std::string first_difference(const std::vector<double>& expected, const std::vector<double>& actual) {
    if (expected.size() != actual.size()) return "array sizes differ";
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (std::bit_cast<std::uint64_t>(expected[i]) != std::bit_cast<std::uint64_t>(actual[i]))
            return "element " + std::to_string(i) + ": straight " + std::to_string(expected[i]) + ", fast " +
                   std::to_string(actual[i]);
    }
    return {};
}

// Every path on every thread count against the straight array; the first
// difference for each, empty when none.
struct Mismatch {
    SpigotPath path;
    unsigned threads;
    std::string difference;
};

inline std::vector<Mismatch> fast_mismatches(double n, const std::vector<unsigned>& thread_counts) {
    std::vector<Mismatch> mismatches;
    const std::vector<double>& expected = straight_digits(n);
    for (const SpigotPath path : paths_to_test()) {
        for (const unsigned threads : thread_counts) {
            std::string difference = first_difference(expected, fast_digits(n, threads, path));
            if (!difference.empty()) mismatches.push_back({path, threads, std::move(difference)});
        }
    }
    return mismatches;
}

}  // namespace calcola::spigot_reference
