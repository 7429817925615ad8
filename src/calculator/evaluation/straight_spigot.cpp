/*
 * Evaluates the series in place, each pass dividing the quotients that the pass before it left.
 */
#include "calculator/evaluation/straight_spigot.hpp"

#include <cmath>

#include "calculator/evaluation/digit_groups.hpp"

namespace calcola {

void evaluate_e_straight(std::span<double> digits, int term_count, int group_count) {
    double* const a = digits.data();
    for (int k = term_count; k >= 1; --k) {
        const double divisor = k;
        for (int j = 1; j <= group_count; ++j) {
            const double quotient = std::floor(a[j] / divisor);
            const double remainder = a[j] - quotient * divisor;
            a[j] = quotient;
            // At j = group_count this lands in the sink, which no pass divides, so the scaled
            // remainders add up there.
            a[j + 1] = remainder * fixed::group_base + a[j + 1];
        }
        a[1] = a[1] + 1.0;
    }
}

}  // namespace calcola
