#pragma once

namespace calcola::fixed {

// The format of the digit array, which the evaluation computes in and the
// display reads: every group holds seven decimals, a digit of base 10^7.
inline constexpr int group_width = 7;  // decimals per group

constexpr double ten_to_the(int exponent) { return exponent <= 0 ? 1.0 : 10.0 * ten_to_the(exponent - 1); }
inline constexpr double group_base = ten_to_the(group_width);  // the base of a group, exact in a double

// The proofs beside the kernels, the array's contract and the display spell
// the width and the base out ("seven decimals", "10^7"): they hold for these.
static_assert(group_width == 7 && group_base == 10'000'000.0, "the comments that spell out the group width and base");

}  // namespace calcola::fixed
