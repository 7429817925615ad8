#pragma once

#include <concepts>

namespace calcola {

// The lanes of the fast evaluation: one block of consecutive passes that
// streams along the groups A(2) .. A(M) as a skewed wavefront.
//
// In the straight evaluation, element j meets two operations in each pass,
// in this order: at step j − 1 it becomes r·10^7 + x (x its value from the
// pass before, r the remainder of element j − 1), at step j that dividend d
// is divided by k, leaving the quotient q in it and the remainder d − q·k
// for element j + 1. So a pass is a transducer with one remainder as its
// state, and it can take element j as soon as the pass before it has left
// its quotient there: a block of L passes holds L elements in flight, pass
// p of the block working on group t − p at step t, and blocks follow each
// other along the array. Each element still meets the same operations on
// the same values in the same order as in the straight evaluation, only
// earlier.
//
// What a kernel leaves to the caller: element 1 (the integer part, divided
// without a remainder coming in and increased by 1 after each pass) and the
// sink A(M+1) (never divided; it receives r·10^7 from each pass, in pass
// order). The caller runs both in plain pass order, element 1 before the
// block streams, the sink after.
//
// Exact quotients. Every dividend a kernel divides is a whole number below
// k·10^7: the group x is below 10^7 (a quotient of the pass before, or the
// initial 0), the remainder below k. A kernel replaces the division by a
// multiplication by a reciprocal of k and a rounding to a whole number, each
// kernel with its own argument that the result is exactly floor(d/k) for
// every divisor up to `max_kernel_divisor`; the remainder d − q·k and the
// next dividend r·10^7 + x are then whole numbers below 2^53 and so exact in
// doubles, fused or not. floor(d/k) of the straight evaluation is the same
// exact quotient, so both evaluations produce the same bits, zeros included
// (+0 in both, as every value is non-negative).

// The most lanes any kernel uses: the size of the per-block tables.
inline constexpr int max_pass_lanes = 64;

// One block of passes as a kernel sees it.
struct PassBlock {
    double* digits;          // the digit array, indices 0 .. group_count + 1
    int group_count;         // M >= 2; the kernel streams indices 2 .. M
    const double* divisors;  // lane_count divisors in pass order; 1 in lanes past the last pass
    double* carries;         // in: each pass's remainder after element 1; out: after element M
};

// A kernel streams a block in pieces: `run` may be called again and again,
// each time with more of the array final, and runs every step whose group is.
// Its `Lanes` hold a block's state between two calls, so that a caller can
// hold several blocks in flight at once without allocating.
//
// A divisor of 1 makes a lane pass its groups through unchanged (quotient
// the dividend, remainder 0), so a block never needs fewer lanes than its
// kernel has.
template <typename Kernel>
concept LaneKernel = requires(typename Kernel::Lanes& lanes, const PassBlock& block, int readable) {
    requires Kernel::lane_count >= 1 && Kernel::lane_count <= max_pass_lanes;
    // Sets up the lanes for `block`; reads no group yet.
    { Kernel::start(lanes, block) } -> std::same_as<void>;
    // Runs the steps that read only digit indices up to `readable`, which
    // the caller guarantees final, and returns the highest index that the
    // block has finished (1 while it has finished no group).
    { Kernel::run(lanes, block, readable) } -> std::same_as<int>;
    // Once the block has finished index M: each pass's remainder into
    // `block.carries`.
    { Kernel::finish(lanes, block) } -> std::same_as<void>;
};

// The wavefront's step arithmetic, for a block of `lane_count` lanes over
// the `streamed_groups` groups A(2) .. A(M), that is M − 1 of them: step t
// reads streamed group t + 1 (digit index t + 3) and finishes streamed group
// t − (lane_count − 1); the first step also needs streamed group 0.
constexpr int step_count_of(int lane_count, int streamed_groups) { return streamed_groups + lane_count - 1; }

// The steps that may run while the digit indices up to `readable` are final.
constexpr int steps_allowed(int lane_count, int streamed_groups, int readable) {
    if (readable >= streamed_groups + 1) return step_count_of(lane_count, streamed_groups);
    return readable > 2 ? readable - 2 : 0;
}

// The highest digit index finished once `steps_run` steps have run.
constexpr int finished_after(int lane_count, int steps_run) {
    const int last_group = steps_run - lane_count;
    return last_group >= 0 ? 2 + last_group : 1;
}

}  // namespace calcola
