#pragma once

// The wavefront's steps (lane_kernel.hpp) written once, over a lane set: the
// vector type of one instruction set and the few operations the steps
// need. Each kernel's file (NAME_kernel.cpp) supplies its lane set, a
// specialization of LaneSet, and instantiates its kernel, all inside its
// target region (lane_target.hpp).
//
// Exact quotients, for every lane set. With c the smallest double not
// below 1/d,
//     q = floor(n·c)   the product rounded, then rounded down.
// 1/d <= c < (1/d)(1 + 2^−52), as doubles near 1/d are at most 2^−52·(1/d)
// apart. Write n = q·d + r with 0 <= r <= d − 1 and q < 10^7. From below:
// n·c >= n/d >= q, and q is a double, so the rounded product is not below
// q. From above: n·c < n/d + (n/d)·2^−52 <= q + 1 − 1/d + 2.3·10^−9, and
// rounding adds at most half an ulp of a value below 2^24, 9.4·10^−10 (less
// where the product is kept wider, as on the x87); as d <= max_kernel_divisor
// < 1.83·10^8, 1/d > 5.4·10^−9 exceeds both, so the product stays below
// q + 1 and its floor is q. (With a floor instruction the argument holds
// for any d below 3.1·10^8; the floor without one below needs d below
// 1.96·10^8.) For d = 1 (the idle lanes) c = 1 and the product is n.
//
// c itself, once per block: 1/d rounded to nearest (or first to the x87's
// wider format and then to a double, a neighbour of 1/d either way), raised
// to the next double when c·d − 1, computed exactly by a fused
// multiply-add (the lane set's, or the C library's lane by lane), shows it
// below 1/d. c goes through its bits, so that it is a double wherever the
// arithmetic is wider.
//
// Fused or not. The remainder n − q·d (as n + q·(−d), with the divisor kept
// negated) and the next dividend r·10^7 + x are whole numbers below 2^53
// (q·d <= n < max_kernel_dividend), and so are their products: each is
// exact whether the lane set fuses the product with the sum or rounds
// both, and in any wider format.
//
// The floor. A lane set with an instruction for it takes it; without one,
// the floor of a product p = n·c as above, which lies in [q, q + 1 − m)
// with the margin m = 1/d − 2.3·10^−9 − 9.4·10^−10 > 2.2·10^−9, comes from
// rounding to nearest: q = ((p − h) + 1.5·2^52) − 1.5·2^52 with
// h = 1/2 − 2^−29. For q >= 1, p − h is exact (p < 2^24 is a multiple of its
// ulp, at most 2^−29, and so is h) and lies in [q − 1/2 + 2^−29,
// q + 1/2 − m + 2^−29], strictly inside (q − 1/2, q + 1/2) as m > 2^−29;
// for q = 0 the rounded p − h lies inside (−1/2, 1/2) too. Adding 1.5·2^52
// rounds it to q (the doubles there are 1 apart) without a tie, and the
// subtraction is exact. Where double arithmetic is evaluated wider (the
// x87, FLT_EVAL_METHOD 2), scalar lanes do the same in that format
// (double_t) with 1.5·2^63: p − h is exact there too, and the numbers of
// that format near the shift are again 1 apart.
//
// Every value is non-negative, so zeros are +0 as in the straight
// evaluation. The arithmetic must not be reassociated (no fast-math).
//
// The lane layout. Lane l of vector v carries pair l·vector_count + v. A
// quotient leaving vector v goes to vector v + 1 in the same lane, so
// within a step no vector needs a shuffle; only the last vector's quotients
// move up one lane into vector 0, and the one leaving its top lane has
// passed the whole block.
//
// The steps per vector: product, floor, r = n + q·(−d), n' = r·10^7 + x;
// the last one reads the quotient that the vector before it produced in
// the previous step.

#include "calculator/evaluation/lane_target.hpp"

namespace calcola {

static_assert(max_kernel_divisor < 1.83e8, "the quotient argument above");
static_assert(fixed::group_base < 16777216.0, "the floor without an instruction: quotients below 2^24");

// The floor without an instruction (above): h and 1.5·2^52.
inline constexpr double below_half = 0.5 - 1.0 / 536870912.0;
inline constexpr double rounding_shift = 6755399441055744.0;

template <typename Real>
constexpr Real power_of_two(int exponent) {
    Real x = 1;
    for (int i = 0; i < exponent; ++i) x *= 2;
    return x;
}

// The vector extensions' types of 2, 4 and 8 doubles (spelled out: GCC
// takes no vector size that depends on a template parameter).
template <int lanes>
struct DoubleVector;
template <>
struct DoubleVector<2> {
    typedef double type __attribute__((vector_size(16)));
};
template <>
struct DoubleVector<4> {
    typedef double type __attribute__((vector_size(32)));
};
template <>
struct DoubleVector<8> {
    typedef double type __attribute__((vector_size(64)));
};

// The operations that GCC's and Clang's vector extensions give every
// instruction set (for one lane, plain doubles): a lane set takes these
// and replaces what its instructions do better. Each kernel has its own
// instance (`path`), compiled for its own instruction set.
template <SpigotPath path, int lanes>
struct VectorExtensionLanes {
    using vector = typename DoubleVector<lanes>::type;
    static constexpr int width = lanes;
    // Whether multiply_add rounds once; the reciprocal needs that.
    static constexpr bool fused = false;

    CALCOLA_LANE_INLINE static vector splat(double x) { return vector{} + x; }
    // From and to arrays of doubles.
    CALCOLA_LANE_INLINE static vector load(const double* from) {
        vector x;
        __builtin_memcpy(&x, from, sizeof x);
        return x;
    }
    CALCOLA_LANE_INLINE static void store(double* to, vector x) { __builtin_memcpy(to, &x, sizeof x); }
    // a·b + c
    CALCOLA_LANE_INLINE static vector multiply_add(vector a, vector b, vector c) { return a * b + c; }
    CALCOLA_LANE_INLINE static vector floor(vector p) { return (p - below_half + rounding_shift) - rounding_shift; }
    // The quotients that leave the last vector: its top lane leaves the
    // block, the others move up one lane into vector 0, whose lane 0 takes
    // the next group. GCC compiles the rotation and the new lane 0 best
    // apart, the top lane read from the rotated vector's lane 0 (one
    // rotation for both); clang as one shuffle of both.
#if defined(__clang__)
    CALCOLA_LANE_INLINE static double top_lane(vector x) { return x[lanes - 1]; }
    CALCOLA_LANE_INLINE static vector rotate_in(vector x, double next) {
        return shuffled_in(x, next, std::make_index_sequence<lanes - 1>{});
    }
#else
    CALCOLA_LANE_INLINE static double top_lane(vector x) { return rotated(x)[0]; }
    CALCOLA_LANE_INLINE static vector rotate_in(vector x, double next) {
        vector moved = rotated(x);
        moved[0] = next;
        return moved;
    }
#endif

  private:
    // Lanes [w − 1, 0, 1, .. w − 2].
    CALCOLA_LANE_INLINE static vector rotated(vector x) { return rotated(x, std::make_index_sequence<lanes>{}); }
    template <std::size_t... lane>
    CALCOLA_LANE_INLINE static vector rotated(vector x, std::index_sequence<lane...>) {
        return __builtin_shufflevector(x, x, ((lane + lanes - 1) % lanes)...);
    }
    // Lanes [next, 0, 1, .. w − 2].
    template <std::size_t... lane>
    CALCOLA_LANE_INLINE static vector shuffled_in(vector x, double next, std::index_sequence<lane...>) {
        return __builtin_shufflevector(splat(next), x, 0, (lanes + lane)...);
    }
};

template <SpigotPath path>
struct VectorExtensionLanes<path, 1> {
    using vector = double;
    static constexpr int width = 1;
    static constexpr bool fused = false;

    CALCOLA_LANE_INLINE static vector splat(double x) { return x; }
    CALCOLA_LANE_INLINE static vector load(const double* from) { return *from; }
    CALCOLA_LANE_INLINE static void store(double* to, vector x) { *to = x; }
    CALCOLA_LANE_INLINE static vector multiply_add(vector a, vector b, vector c) { return a * b + c; }
    // In the format that double arithmetic is evaluated in (double_t: the
    // x87's 64-bit significand where FLT_EVAL_METHOD is 2), with its own
    // shift.
    CALCOLA_LANE_INLINE static vector floor(vector p) {
        constexpr std::double_t shift = 1.5 * power_of_two<std::double_t>(std::numeric_limits<std::double_t>::digits - 1);
        return static_cast<double>((std::double_t{p} - below_half + shift) - shift);
    }
    CALCOLA_LANE_INLINE static double top_lane(vector x) { return x; }
    CALCOLA_LANE_INLINE static vector rotate_in(vector, double next) { return next; }
};

// The lane set of a kernel, in its own file.
template <SpigotPath path>
struct LaneSet;

template <SpigotPath path>
struct WavefrontSteps {
    using Set = LaneSet<path>;
    using vector = typename Set::vector;
    using Kernel = WavefrontKernel<path>;
    using State = typename Kernel::Lanes;
    static constexpr int width = Kernel::row.width;
    static constexpr int vector_count = Kernel::row.vector_count;
    static constexpr int lane_count = Kernel::lane_count;
    // The argument above is about doubles, each lane one of them.
    static_assert(Set::width == width && sizeof(vector) == sizeof(double) * width, "a lane is a double");
    static_assert(lane_count <= max_pass_lanes);

    static constexpr int pass_in(int vector, int lane) { return lane * vector_count + vector; }

    // The lanes in registers while a run lasts.
    struct Registers {
        vector negated_divisor[vector_count];
        vector reciprocal[vector_count];
        vector pass[vector_count];
        vector carry[vector_count];
    };

    static vector per_lane(const double* by_pass, int v) {
        alignas(vector) double lanes[width];
        for (int l = 0; l < width; ++l) lanes[l] = by_pass[pass_in(v, l)];
        return Set::load(lanes);
    }

    static vector reciprocal_rounded_up(vector divisor) {
        if constexpr (Set::fused) {
            using Bits = decltype(divisor < divisor);
            const vector nearest = Set::splat(1.0) / divisor;
            // Positive doubles are ordered like their bit patterns: +1 is the next one.
            const vector next = __builtin_bit_cast(vector, __builtin_bit_cast(Bits, nearest) + 1);
            return Set::multiply_add(nearest, divisor, Set::splat(-1.0)) < Set::splat(0.0) ? next : nearest;
        } else {
            alignas(vector) double lanes[width];
            Set::store(lanes, divisor);
            for (double& lane : lanes) {
                const double d = lane;
                std::uint64_t bits = __builtin_bit_cast(std::uint64_t, 1.0 / d);
                if (std::fma(__builtin_bit_cast(double, bits), d, -1.0) < 0) ++bits;
                lane = __builtin_bit_cast(double, bits);
            }
            return Set::load(lanes);
        }
    }

    static void start(State& state, const PassBlock& block) {
        const vector base = Set::splat(fixed::group_base);
        for (int v = 0; v < vector_count; ++v) {
            const vector divisor = per_lane(block.divisors, v);
            const vector carry = per_lane(block.carries, v);
            alignas(vector) double passes[width];
            for (int l = 0; l < width; ++l) passes[l] = pass_in(v, l);
            Set::store(state.negated_divisor + width * v, Set::splat(0.0) - divisor);
            Set::store(state.reciprocal + width * v, reciprocal_rounded_up(divisor));
            Set::store(state.pass + width * v, Set::load(passes));
            Set::store(state.carry + width * v, carry);
            Set::store(state.dividend + width * v, carry * base);
        }
        state.steps_run = 0;
    }

    static void finish(const State& state, const PassBlock& block) {
        for (int v = 0; v < vector_count; ++v) {
            for (int l = 0; l < width; ++l) block.carries[pass_in(v, l)] = state.carry[width * v + l];
        }
    }

    // One step of the wavefront: lane p works on group `step − p`. When not
    // every lane is busy, the idle ones keep their remainder: a lane that
    // has not started yet keeps the one from element 1, a lane that has
    // passed the last group the one that goes to the sink.
    template <bool all_lanes_busy>
    CALCOLA_LANE_INLINE static vector remainder_of(Registers& lanes, vector dividend, vector quotient, int v, vector now,
                                                   vector past_last) {
        const vector remainder = Set::multiply_add(quotient, lanes.negated_divisor[v], dividend);
        if (all_lanes_busy) return remainder;
        const auto busy = (lanes.pass[v] <= now) & (lanes.pass[v] > past_last);
        lanes.carry[v] = busy ? remainder : lanes.carry[v];
        return lanes.carry[v];
    }

    CALCOLA_LANE_INLINE static vector quotient_of(const Registers& lanes, vector dividend, int v) {
        return Set::floor(dividend * lanes.reciprocal[v]);
    }

    // The vectors go from the last to the first, so that each new dividend
    // is formed as soon as the quotient it takes in is known, and few values
    // are live at once: the dividends and one quotient and remainder pair.
    // The recursion spells the vectors out with constant indices before the
    // compiler places the dividends, so they stay in registers.
    template <bool all_lanes_busy, int v>
    CALCOLA_LANE_INLINE static void advance_vectors(Registers& lanes, vector (&dividend)[vector_count], vector& remainder,
                                                    vector now, vector past_last) {
        if constexpr (v >= 1) {
            const vector quotient = quotient_of(lanes, dividend[v - 1], v - 1);
            const vector next_remainder =
                remainder_of<all_lanes_busy>(lanes, dividend[v - 1], quotient, v - 1, now, past_last);
            dividend[v] = Set::multiply_add(remainder, Set::splat(fixed::group_base), quotient);
            remainder = next_remainder;
            advance_vectors<all_lanes_busy, v - 1>(lanes, dividend, remainder, now, past_last);
        }
    }

    template <bool all_lanes_busy>
    CALCOLA_LANE_INLINE static void advance(Registers& lanes, vector (&dividend)[vector_count], double* groups,
                                            int streamed_groups, int step) {
        const vector now = Set::splat(step);
        const vector past_last = Set::splat(step - streamed_groups);
        constexpr int last = vector_count - 1;

        const vector last_quotient = quotient_of(lanes, dividend[last], last);
        vector remainder = remainder_of<all_lanes_busy>(lanes, dividend[last], last_quotient, last, now, past_last);
        advance_vectors<all_lanes_busy, last>(lanes, dividend, remainder, now, past_last);
        const int finished = step - (lane_count - 1);
        if (all_lanes_busy || (finished >= 0 && finished < streamed_groups)) groups[finished] = Set::top_lane(last_quotient);
        const double next_group = all_lanes_busy || step + 1 < streamed_groups ? groups[step + 1] : 0.0;
        dividend[0] =
            Set::multiply_add(remainder, Set::splat(fixed::group_base), Set::rotate_in(last_quotient, next_group));
    }

    template <std::size_t... v>
    CALCOLA_LANE_INLINE static void copy_vectors(const vector (&from)[vector_count], vector (&to)[vector_count],
                                                 std::index_sequence<v...>) {
        ((to[v] = from[v]), ...);
    }

    // The dividends stay in registers for the whole stretch: a local copy
    // taken and given back with constant indices only. Inlined into run(),
    // where the lanes' constants are locals that no store to the array can
    // touch (otherwise clang reads them from memory at every step).
    template <bool all_lanes_busy>
    CALCOLA_LANE_INLINE static void run_steps(Registers& lanes, vector (&dividend_state)[vector_count], double* groups,
                          int streamed_groups, int begin, int end) {
        constexpr auto each_vector = std::make_index_sequence<vector_count>{};
        vector dividend[vector_count];
        copy_vectors(dividend_state, dividend, each_vector);
        for (int step = begin; step < end; ++step) advance<all_lanes_busy>(lanes, dividend, groups, streamed_groups, step);
        copy_vectors(dividend, dividend_state, each_vector);
    }

    static int run(State& state, const PassBlock& block, int readable) {
        double* const groups = block.digits + 2;
        const int streamed_groups = block.group_count - 1;
        const int end = steps_allowed(lane_count, streamed_groups, readable);
        Registers lanes;
        vector dividend[vector_count];
        for (int v = 0; v < vector_count; ++v) {
            lanes.negated_divisor[v] = Set::load(state.negated_divisor + width * v);
            lanes.reciprocal[v] = Set::load(state.reciprocal + width * v);
            lanes.pass[v] = Set::load(state.pass + width * v);
            lanes.carry[v] = Set::load(state.carry + width * v);
            dividend[v] = Set::load(state.dividend + width * v);
        }
        // Pass 0 starts on group 0 at step 0; every other lane gets its
        // first dividend from the lane before it.
        if (state.steps_run == 0 && end > 0)
            dividend[0] = Set::multiply_add(lanes.carry[0], Set::splat(fixed::group_base),
                                            Set::rotate_in(Set::splat(0.0), groups[0]));
        int step = state.steps_run;
        for (const StepStretch& stretch : step_stretches(lane_count, streamed_groups, step, end)) {
            if (stretch.all_lanes_busy) {
                run_steps<true>(lanes, dividend, groups, streamed_groups, stretch.begin, stretch.end);
            } else {
                run_steps<false>(lanes, dividend, groups, streamed_groups, stretch.begin, stretch.end);
            }
            step = stretch.end;
        }
        for (int v = 0; v < vector_count; ++v) {
            Set::store(state.carry + width * v, lanes.carry[v]);
            Set::store(state.dividend + width * v, dividend[v]);
        }
        state.steps_run = step;
        return finished_after(lane_count, step);
    }
};

template <SpigotPath path>
void WavefrontKernel<path>::start(Lanes& lanes, const PassBlock& block) {
    WavefrontSteps<path>::start(lanes, block);
}

template <SpigotPath path>
int WavefrontKernel<path>::run(Lanes& lanes, const PassBlock& block, int readable) {
    return WavefrontSteps<path>::run(lanes, block, readable);
}

template <SpigotPath path>
void WavefrontKernel<path>::finish(const Lanes& lanes, const PassBlock& block) {
    WavefrontSteps<path>::finish(lanes, block);
}

}  // namespace calcola
