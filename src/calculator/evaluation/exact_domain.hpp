#pragma once

#include "calculator/evaluation/digit_groups.hpp"

namespace calcola {

// The domain on which the fast evaluation's exactness argument holds. Its
// entry point checks it and leaves anything outside to the straight
// evaluation, the reference.

// 2^53: every whole number up to it is a double, and a sum, difference or
// product of whole numbers below it is exact.
inline constexpr double exact_integer_limit = 9007199254740992.0;

// The largest term count a request below 50000 gets (49999.5 and above).
inline constexpr int max_term_count = 13527;

// The largest divisor a kernel's quotient argument covers, k·(k − 1) for the
// pair of passes k and k − 1, and the largest dividend it then meets: a
// remainder below the divisor times 10^7 plus a group below 10^7.
inline constexpr double max_kernel_divisor = double{max_term_count} * (max_term_count - 1);
inline constexpr double max_kernel_dividend = max_kernel_divisor * fixed::group_base;
static_assert(max_kernel_dividend < exact_integer_limit);

// The sink is never divided: it starts at 0 and receives r·10^7 with
// r <= k − 1 in the pass for k, so it stays at most 10^7·K·(K − 1)/2.
inline constexpr double max_sink = fixed::group_base * max_term_count * (max_term_count - 1) / 2;
static_assert(max_sink < exact_integer_limit);

constexpr bool within_exact_domain(int term_count) { return term_count <= max_term_count; }

}  // namespace calcola
