#pragma once

#include <span>

namespace calcola {

// The spigot for e over a digit array of indices 0 .. M+1 (M = group_count):
// element 1 the integer part, elements 2 .. M groups of seven decimals in
// base 10^7, element M+1 the sink. The array must be prepared as the
// calculator prepares it: every element 0 and element 1 set to 1.
//
// Contract for both evaluations: digits.size() >= 2 and, when M >= 1,
// digits.size() >= M + 2; for M <= 0 a pass only adds 1 to element 1.
// Every value stays a whole number below 2^53 (for term counts up to
// max_term_count, exact_domain.hpp), so double arithmetic is exact.

// The reference: K passes, k = K .. 1, each a long division by k from the
// integer part down to the sink, followed by adding 1 to the integer part.
void evaluate_e_straight(std::span<double> digits, int term_count, int group_count);

}  // namespace calcola
