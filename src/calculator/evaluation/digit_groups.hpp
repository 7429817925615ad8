#pragma once

namespace calcola::fixed {

// The format of the digit array, which the evaluation computes in and the
// display reads: every group holds seven decimals, a digit of base 10^7.
inline constexpr int group_width = 7;               // decimals per group
inline constexpr double group_base = 10'000'000.0;  // 10^group_width, the base of a group

}  // namespace calcola::fixed
