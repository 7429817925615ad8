#pragma once

#include <concepts>

namespace calcola {

// The lanes of the fast evaluation: one block of consecutive pass pairs that
// streams along the groups A(2) .. A(M) as a skewed wavefront.
//
// Two passes in one. Let W be the whole number that elements 1 .. M spell
// in base B = 10^7 and C = B^(M−1), the 1 in element 1. The pass for k
// leaves floor(W/k) + C in them, with the groups A(2) .. A(M) in 0 .. B − 1
// (each a quotient by k of a dividend below k·B), and sends W mod k times B
// to the sink. As floor(W/k) + C = floor((W + k·C)/k) and
// floor(floor(X/k)/(k − 1)) = floor(X/(k(k − 1))), the passes for k and
// k − 1 together leave floor(X/d) + C with X = W + k·C and d = k(k − 1):
// add k to element 1, divide by d, add 1 to element 1. The groups are
// again the digits in 0 .. B − 1 of that number, which are unique, so every
// element ends as after the two passes. The sink: with R = X mod d, the
// first pass's remainder is W mod k = R mod k (k divides both k·C and d),
// and the second one's is floor(X/k) mod (k − 1) = floor(R/k), since
// floor(X/k) = (k − 1)·floor(X/d) + floor(R/k) and floor(R/k) <= k − 2. The
// caller adds both to the sink, in pass order, as the straight evaluation
// does. A lone last pass, k = 1, only adds 1 to element 1.
//
// The wavefront. In one pair, element j meets two operations, in this
// order: at step j − 1 it becomes r·B + x (x its value from the pair
// before, r the remainder of element j − 1), at step j that dividend is
// divided by d, leaving the quotient q in it and the remainder for element
// j + 1. So a pair is a transducer with one remainder as its state, and it
// can take element j as soon as the pair before it has left its quotient
// there: a block of L lanes, each one pair, holds L elements in flight, lane
// p working on group t − p at step t, and blocks follow each other along the
// array.
//
// What a kernel leaves to the caller: element 1 (divided without a
// remainder coming in, k added before and 1 after) and the sink A(M+1)
// (never divided). The caller runs both in plain pair order, element 1
// before the block streams, the sink after.
//
// Exact quotients. Every dividend a kernel divides is a whole number below
// d·B <= max_kernel_dividend < 2^53 (exact_domain.hpp): the group x is below
// B (a quotient of the pair before, or the initial 0), the remainder below
// d. A kernel replaces the division by a multiplication by a reciprocal of d
// and a rounding to a whole number, each kernel with its own argument that
// the result is exactly floor(n/d) for every divisor up to
// `max_kernel_divisor`; the remainder n − q·d and the next dividend r·B + x
// are then whole numbers below 2^53 and so exact in doubles, fused or not.
// Every value is non-negative, so zeros are +0 as in the straight
// evaluation.

// The most lanes any kernel uses: the size of the per-block tables.
inline constexpr int max_pass_lanes = 96;

// One block of pass pairs as a kernel sees it.
struct PassBlock {
    double* digits;          // the digit array, indices 0 .. group_count + 1
    int group_count;         // M >= 2; the kernel streams indices 2 .. M
    const double* divisors;  // lane_count divisors d in pair order; 1 in lanes past the last pair
    double* carries;         // in: each pair's remainder after element 1; out: after element M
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
    // Once the block has finished index M: each pair's remainder into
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

// The steps of one run, from `begin` to `end`, cut where the lanes' work
// changes: every lane is busy from the step at which the last lane starts
// until the step before the first lane takes the last group; the steps
// before and after that run with the masks (that last step too, so that it
// keeps the first lane's final remainder). At most three stretches, in
// order, none empty.
struct StepStretch {
    int begin;
    int end;
    bool all_lanes_busy;
};

struct StepStretches {
    StepStretch stretches[3];
    int count = 0;

    const StepStretch* begin() const { return stretches; }
    const StepStretch* end() const { return stretches + count; }
};

constexpr StepStretches step_stretches(int lane_count, int streamed_groups, int begin, int end) {
    const int busy_begin = lane_count - 1;
    const int busy_end = streamed_groups - 1 > busy_begin ? streamed_groups - 1 : busy_begin;
    const int cuts[] = {busy_begin, busy_end, end};
    StepStretches run;
    int step = begin;
    for (int i = 0; i < 3; ++i) {
        const int stretch_end = end < cuts[i] ? end : cuts[i];
        if (step < stretch_end) {
            run.stretches[run.count++] = {step, stretch_end, i == 1};
            step = stretch_end;
        }
    }
    return run;
}

// The highest digit index finished once `steps_run` steps have run.
constexpr int finished_after(int lane_count, int steps_run) {
    const int last_group = steps_run - lane_count;
    return last_group >= 0 ? 2 + last_group : 1;
}

}  // namespace calcola
