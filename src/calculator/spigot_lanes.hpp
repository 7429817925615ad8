#pragma once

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
// k·10^7 <= 1.3527·10^11: the group x is below 10^7 (a quotient of the pass
// before, or the initial 0), the remainder below k. A kernel replaces the
// division by a multiplication by a reciprocal of k and a rounding to a
// whole number, each kernel with its own argument that the result is
// exactly floor(d/k); the remainder d − q·k and the next dividend r·10^7 + x
// are then whole numbers below 2^53 and so exact in doubles, fused or not.
// floor(d/k) of the straight evaluation is the same exact quotient, so both
// evaluations produce the same bits, zeros included (+0 in both, as every
// value is non-negative).

// The most lanes any kernel uses: the size of the per-block tables.
inline constexpr int max_pass_lanes = 64;

inline constexpr double group_base = 10'000'000.0;

// One block of passes as a kernel sees it.
struct pass_block {
    double* digits;          // the digit array, indices 0 .. group_count + 1
    int group_count;         // M >= 2; the kernel streams indices 2 .. M
    const double* divisors;  // lane_count divisors in pass order; 1 in lanes past the last pass
    double* carries;         // in: each pass's remainder after element 1; out: after element M
};

// Room for a kernel's lanes between two calls, so that a caller can hold
// several blocks in flight at once without allocating.
struct alignas(64) lane_state {
    unsigned char bytes[2048];
};

// A kernel streams a block in pieces: `run` may be called again and again,
// each time with more of the array final, and runs every step whose group is.
//
// A divisor of 1 makes a lane pass its groups through unchanged (quotient
// the dividend, remainder 0), so a block never needs fewer lanes than its
// kernel has.
struct lane_kernel {
    int lane_count;
    // Sets up the lanes for `block`; reads no group yet.
    void (*start)(lane_state& state, const pass_block& block);
    // Runs the steps that read only digit indices up to `readable`, which
    // the caller guarantees final, and returns the highest index that the
    // block has finished (1 while it has finished no group).
    int (*run)(lane_state& state, const pass_block& block, int readable);
    // Once the block has finished index M: each pass's remainder into
    // `block.carries`.
    void (*finish)(const lane_state& state, const pass_block& block);
};

lane_kernel portable_lane_kernel();

// The AVX2 and FMA kernel; avx2_fma_lane_kernel may be called only when
// avx2_fma_available() holds.
bool avx2_fma_available();
lane_kernel avx2_fma_lane_kernel();

// Steps of a block of `lane_count` lanes over `group_count` groups (M − 1):
// step t reads group t + 1 (digit index t + 3) and finishes group
// t − (lane_count − 1); the first step also needs group 0.
inline int step_count_of(int lane_count, int group_count) { return group_count + lane_count - 1; }

// The steps that may run while the digit indices up to `readable` are final.
inline int steps_allowed(int lane_count, int group_count, int readable) {
    if (readable >= group_count + 1) return step_count_of(lane_count, group_count);
    return readable > 2 ? readable - 2 : 0;
}

// The highest digit index finished once `steps_run` steps have run.
inline int finished_after(int lane_count, int steps_run) {
    const int last_group = steps_run - lane_count;
    return last_group >= 0 ? 2 + last_group : 1;
}

}  // namespace calcola
