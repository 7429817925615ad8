/*
 * Checks the sizes derived from a request: term_count and group_count against worked values, then
 * term_count against the sum that defines it. LogSums holds the partial sums of that definition,
 * so tens of thousands of requests can each be settled by a binary search instead of a new
 * summation. One test ties this table to term_count_by_sum, and the last two rely on it.
 */
#include "calculator/sizing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "calculator/evaluation/exact_domain.hpp"
#include "calculator/fixed_values.hpp"
#include "console/numeric.hpp"

namespace calcola {
namespace {

// The groups in the table equal N / 7 rounded up, plus 2: 7 gives 1 + 2 = 3, 8 gives 2 + 2 = 4,
// and -21 gives -3 + 2 = -1.
TEST(Sizing, WorkedSizes) {
    struct Case {
        double requested;
        double terms;
        double groups;
    };
    // clang-format off
    const Case cases[] = {
        {0, 11, 2},       {1, 12, 3},      {7, 17, 3},     {8, 18, 4},         {100, 74, 17},
        {2.5, 13, 3},     {2500, 980, 360}, {2501, 981, 360}, {49999, 13526, 7145}, {49999.5, 13527, 7145},
        {-0.5, 10, 2},    {-6.5, 3, 2},    {-7, 2, 1},     {-13.5, 1, 1},      {-14, 1, 0},
        {-21, 1, -1},     {-28, 1, -2},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(term_count(c.requested), c.terms) << "N = " << c.requested;
        EXPECT_EQ(term_count_by_sum(c.requested), c.terms) << "N = " << c.requested;
        EXPECT_EQ(group_count(c.requested), c.groups) << "N = " << c.requested;
    }
    // The limit itself is excluded, so the largest request is the double just below it.
    EXPECT_EQ(term_count(std::nextafter(fixed::request_limit, 0)), max_term_count) << "the largest request";
}

// The sums S_k of the definition, each as term_count_by_sum forms it, once:
// its K for N is the first k with N + 7 < S_k.
class LogSums {
  public:
    LogSums() {
        const double ln_10 = natural_log(10).value;
        double log_sum = 0;
        for (double k = 1; k <= max_term_count + 1; k += 1) {
            // The division and the running addition must stay in this form and order: another
            // rounding could move a step by a last bit and change the count for a request right at
            // it.
            log_sum = log_sum + natural_log(k).value / ln_10;
            sums_.push_back(log_sum);
        }
    }
    double terms_for(double requested) const {
        const double limit = requested + fixed::tail_margin;
        // The sums never decrease, as the search requires. upper_bound finds the first sum
        // strictly above the limit: N = -7 gives limit 0, which S_1 = 0 does not pass, so the
        // answer is 2.
        const auto passed = std::upper_bound(sums_.begin(), sums_.end(), limit);
        return static_cast<double>(passed - sums_.begin() + 1);
    }
    double sum(int k) const { return sums_[static_cast<std::size_t>(k - 1)]; }

  private:
    std::vector<double> sums_;
};

const LogSums& log_sums() {
    static const LogSums sums;
    return sums;
}

TEST(TermCount, TheTableOfSumsIsTheDefinition) {
    for (const double n : {-13.0, -7.0, 0.0, 0.5, 100.0, 2500.0, 12345.678, 49999.0, 49999.5})
        EXPECT_EQ(log_sums().terms_for(n), term_count_by_sum(n)) << "N = " << n;
}

TEST(TermCount, EveryWholeRequestAsTheSumGivesIt) {
    for (int n = -13; n < 50000; ++n) {
        const double expected = log_sums().terms_for(n);
        if (term_count(n) != expected) {
            ADD_FAILURE() << "N = " << n << ": " << term_count(n) << ", the sum gives " << expected;
            // One wrong step could make a long run of requests fail, so the first is enough.
            break;
        }
    }
}

// Fractions anywhere, and just outside the margin on either side of every
// step of the sum, where the estimate decides alone; at the steps
// themselves, for every 97th step and the last ones, where the sum decides.
TEST(TermCount, FractionalRequestsAsTheSumGivesThem) {
    std::vector<double> requests;
    // The fixed seed repeats the same requests on every run with the same library.
    std::mt19937_64 random(20261224);
    std::uniform_real_distribution<double> anywhere(-13.0, fixed::request_limit);
    for (int i = 0; i < 20000; ++i) requests.push_back(anywhere(random));
    for (int k = 1; k <= max_term_count; ++k) {
        // The request at which the count goes from k to k + 1. For k = 10, S_10 is about 6.56 and
        // the step lies near -0.44: -0.5 needs 10 terms, 0 needs 11.
        const double at_step = log_sums().sum(k) - fixed::tail_margin;
        requests.push_back(at_step - 2e-6);
        requests.push_back(at_step + 2e-6);
        if (k % 97 == 0 || k > max_term_count - 3) {
            // Five adjacent doubles: two below the step, the step itself and two above. The 1e9
            // values only give nextafter its direction.
            for (double n = std::nextafter(std::nextafter(at_step, -1e9), -1e9), i = 0; i < 5;
                 n = std::nextafter(n, 1e9), ++i)
                requests.push_back(n);
        }
    }
    int failures = 0;
    for (const double n : requests) {
        // Steps for the last k can reach the limit or pass it, where term_count is not under test.
        if (n >= fixed::request_limit) continue;
        const double expected = log_sums().terms_for(n);
        if (term_count(n) != expected && ++failures <= 5)
            ADD_FAILURE() << "N = " << n << std::hexfloat << " (" << n << "): " << std::defaultfloat << term_count(n)
                          << ", the sum gives " << expected;
    }
}

}  // namespace
}  // namespace calcola
