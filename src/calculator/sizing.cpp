#include "calculator/sizing.hpp"

#include <cmath>
#include <numbers>

#include "calculator/fixed_values.hpp"
#include "console/numeric.hpp"

namespace calcola {
namespace {

// The contract and the comments spell the margin out as N + 7 and the
// group count as ceil(N / 7) + 2.
static_assert(fixed::tail_margin == 7 && fixed::group_width == 7, "the comments of the sizes");

// The estimate. Stirling's series for ln K!,
//     K ln K − K + ln(2πK)/2 + 1/(12K) − 1/(360K³) + 1/(1260K⁵),
// errs by less than 1/(1680K⁷), below 10^-10 from K = 20 on; formed in
// doubles, with K ln K below 1.3·10^5, it errs by well under 10^-9. The sum
// that defines K differs from log10(K!) by the roundings of its terms and of
// its additions: below 2^-37 each (half an ulp of a sum below 2^16) over at
// most 13528 additions, 5·10^-8 in all, the logarithms' own error far less.
// So wherever the estimate lies more than 10^-6 from N + 7 on both sides of
// the step where it passes N + 7, the sum passes there too. (For whole N the
// sum never comes nearer than 2·10^-5 at the deciding steps.)
constexpr double decision_margin = 1e-6;
// Below this term count the sum itself is as short as the estimate; above
// the largest (49999.5 and beyond) the error bound above is not claimed.
constexpr double smallest_estimated = 20;
constexpr double largest_estimated = 13528;

// ln x for x ≥ 1, as the estimate needs it, without the maths library:
// the pages of its logarithm cost a small request's start more than the
// whole estimate does. With x = m·2^e, m in [1, √2), ln x = e·ln 2 +
// 2·atanh(s), s = (m − 1)/(m + 1) below 0.172, whose series to s^23 leaves
// less than 10^-19; halving is exact, so the result errs by a few units in
// the last place, far below what the decision margin allows for.
double estimate_log(double x) {
    int exponent = 0;
    while (x >= std::numbers::sqrt2) {
        x *= 0.5;
        ++exponent;
    }
    const double s = (x - 1) / (x + 1);
    const double s_square = s * s;
    double series = 1.0 / 23;
    for (int odd = 21; odd >= 1; odd -= 2) series = series * s_square + 1.0 / odd;
    return exponent * std::numbers::ln2 + 2 * s * series;
}

double log10_factorial_estimate(double k) {
    const double inverse = 1 / k;
    const double inverse_square = inverse * inverse;
    const double series = inverse * (1.0 / 12 - inverse_square * (1.0 / 360 - inverse_square * (1.0 / 1260)));
    const double ln_factorial = k * estimate_log(k) - k + 0.5 * estimate_log(2 * std::numbers::pi * k) + series;
    return ln_factorial / std::numbers::ln10;
}

// The smallest whole K with the estimate above `limit`, from Newton's steps
// on ln K! (whose slope is about ln(K + 1/2)), then whole steps.
double estimated_term_count(double limit) {
    double k = limit;  // above the root for every limit of 10 and more
    for (int step = 0; step < 6; ++step)
        k -= (log10_factorial_estimate(k) - limit) / (estimate_log(k + 0.5) / std::numbers::ln10);
    k = std::ceil(k);
    while (log10_factorial_estimate(k) <= limit) k += 1;
    while (log10_factorial_estimate(k - 1) > limit) k -= 1;
    return k;
}

}  // namespace

double term_count_by_sum(double requested_decimals) {
    const double ln_10 = natural_log(10).value;
    double terms = 0;
    double log_sum = 0;
    do {
        terms = terms + 1;
        log_sum = log_sum + natural_log(terms).value / ln_10;
    } while (compare_numbers(requested_decimals + fixed::tail_margin, log_sum) != Comparison::less);
    return terms;
}

double term_count(double requested_decimals) {
    const double limit = requested_decimals + fixed::tail_margin;
    if (!(limit >= log10_factorial_estimate(smallest_estimated) && limit < log10_factorial_estimate(largest_estimated)))
        return term_count_by_sum(requested_decimals);
    const double k = estimated_term_count(limit);
    const bool decided = log10_factorial_estimate(k) > limit + decision_margin &&
                         log10_factorial_estimate(k - 1) < limit - decision_margin;
    return decided ? k : term_count_by_sum(requested_decimals);
}

double group_count(double requested_decimals) {
    double groups = floor_of((requested_decimals + fixed::group_width) / fixed::group_width) + 1;
    const double sevenths = requested_decimals / fixed::group_width;
    if (compare_numbers(floor_of(sevenths), sevenths) != Comparison::equal) groups = groups + 1;
    return groups;
}

}  // namespace calcola
