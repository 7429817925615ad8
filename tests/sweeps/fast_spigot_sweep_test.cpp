// The fast evaluation against the straight one over whole ranges: every
// whole request from -13 to 3000, and the middle of the large requests. The
// default unit tests hold the cases that matter of these (every lane
// residue, the block and stage edges, the largest requests); this sweep
// runs with `make test-sanitize` and `ctest -L sweep`.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "spigot_reference.hpp"

namespace calcola {
namespace {

using namespace spigot_reference;

// Every whole request from -13 to 3000: every block boundary of every
// kernel's lanes (K mod the lane count takes every value) and every short
// array, in ranges of similar cost so that they can run side by side.
struct RequestRange {
    int first;
    int last;
};

void PrintTo(const RequestRange& range, std::ostream* out) { *out << "N = " << range.first << " .. " << range.last; }

class FastSpigotWholeRequests : public testing::TestWithParam<RequestRange> {};

TEST_P(FastSpigotWholeRequests, MatchStraightInEveryElement) {
    for (int n = GetParam().first; n <= GetParam().last; ++n) {
        const std::vector<Mismatch> mismatches = fast_mismatches(n, thread_counts_to_test);
        ASSERT_TRUE(mismatches.empty()) << "N = " << n << ", path " << path_name(mismatches.front().path)
                                        << ", threads " << mismatches.front().threads << ": "
                                        << mismatches.front().difference;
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

TEST(FastSpigotSweep, MiddleLargeRequestsMatchStraight) {
    std::vector<unsigned> thread_counts = thread_counts_to_test;
    thread_counts.push_back(0);
    for (const double n : {25000.0, 38000.0}) {
        for (const Mismatch& m : fast_mismatches(n, thread_counts))
            ADD_FAILURE() << "N = " << n << ", path " << path_name(m.path) << ", threads " << m.threads << ": "
                          << m.difference;
    }
}

}  // namespace
}  // namespace calcola
