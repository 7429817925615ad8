// The AVX2 and FMA kernel: four passes in each 256-bit vector, `vector_count`
// vectors, compiled for those instructions function by function and chosen
// at run time, so the program still starts on processors without them.
//
// Exact quotient with a reciprocal rounded up. With c the smallest double
// not below 1/k,
//     q = floor(d·c)   rounded product, then rounded down.
// 1/k <= c < (1/k)(1 + 2^−52), as doubles near 1/k are at most 2^−52·(1/k)
// apart. Write d = q·k + r with 0 <= r <= k − 1. From below: d·c >= d/k >= q,
// and q is a double, so the rounded product is not below q. From above:
// d·c < d/k + (d/k)·2^−52 <= q + 1 − 1/k + 2.3·10^−9 for d/k < 10^7, and
// rounding adds at most half an ulp, 1.0·10^−9 there; 1/k >= 7.3·10^−5 for
// k <= 13527 (and above 3.3·10^−9 for any k below 3·10^8), so the product
// stays below q + 1. Its floor is q. For k = 1 (the idle lanes) c = 1 and
// the product is d itself.
//
// c itself: 1/k rounded to nearest, raised to the next double when the fused
// c·k − 1, which is exact in sign, shows it below 1/k.
//
// The steps per vector: product, floor, fused r = d − q·k, fused
// d' = r·10^7 + x; the last one reads the quotient that the vector before it
// produced in the previous step.

#include "calculator/spigot_lanes.hpp"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <new>

#define CALCOLA_AVX2_FMA __attribute__((target("avx2,fma")))
#define CALCOLA_AVX2_FMA_INLINE __attribute__((target("avx2,fma"), always_inline)) inline

namespace calcola {
namespace {

constexpr int vector_count = 10;
constexpr int lane_count = 4 * vector_count;
static_assert(lane_count <= max_pass_lanes);

// Lane l of vector v carries pass l·vector_count + v. A quotient leaving
// vector v goes to vector v + 1 in the same lane, so within a step no
// vector needs a shuffle; only the last vector's quotients move up one lane
// into vector 0, and the one leaving its top lane has passed the whole block.
constexpr int pass_in(int vector, int lane) { return lane * vector_count + vector; }

struct avx2_lanes {
    __m256d divisor[vector_count];
    __m256d reciprocal[vector_count];
    __m256d pass[vector_count];      // the pass number of each lane, for the busy masks
    __m256d carry[vector_count];     // the remainder of lanes that are not busy
    __m256d dividend[vector_count];  // what each lane divides in the next step
    int steps_run;
};
static_assert(sizeof(avx2_lanes) <= sizeof(lane_state) && alignof(avx2_lanes) <= alignof(lane_state));

avx2_lanes& lanes_in(lane_state& state) {
    return *std::launder(reinterpret_cast<avx2_lanes*>(state.bytes));
}

const avx2_lanes& lanes_in(const lane_state& state) {
    return *std::launder(reinterpret_cast<const avx2_lanes*>(state.bytes));
}

CALCOLA_AVX2_FMA_INLINE __m256d per_lane(const double* by_pass, int vector) {
    return _mm256_set_pd(by_pass[pass_in(vector, 3)], by_pass[pass_in(vector, 2)],
                         by_pass[pass_in(vector, 1)], by_pass[pass_in(vector, 0)]);
}

CALCOLA_AVX2_FMA_INLINE __m256d reciprocal_rounded_up(__m256d divisor) {
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d nearest = _mm256_div_pd(one, divisor);
    const __m256d error = _mm256_fmsub_pd(nearest, divisor, one);
    const __m256d below = _mm256_cmp_pd(error, _mm256_setzero_pd(), _CMP_LT_OQ);
    // Positive doubles are ordered like their bit patterns: +1 is the next one.
    const __m256d next = _mm256_castsi256_pd(
        _mm256_add_epi64(_mm256_castpd_si256(nearest), _mm256_set1_epi64x(1)));
    return _mm256_blendv_pd(nearest, next, below);
}

CALCOLA_AVX2_FMA void start(lane_state& state, const pass_block& block) {
    avx2_lanes& lanes = *new (state.bytes) avx2_lanes;
    const __m256d base = _mm256_set1_pd(group_base);
    for (int v = 0; v < vector_count; ++v) {
        lanes.divisor[v] = per_lane(block.divisors, v);
        lanes.reciprocal[v] = reciprocal_rounded_up(lanes.divisor[v]);
        lanes.pass[v] = _mm256_set_pd(pass_in(v, 3), pass_in(v, 2), pass_in(v, 1), pass_in(v, 0));
        lanes.carry[v] = per_lane(block.carries, v);
        lanes.dividend[v] = _mm256_mul_pd(lanes.carry[v], base);
    }
    lanes.steps_run = 0;
}

// Pass 0 starts on group 0 at step 0; every other lane gets its first
// dividend from the lane before it.
CALCOLA_AVX2_FMA void take_first_group(avx2_lanes& lanes, double first_group) {
    lanes.dividend[0] = _mm256_fmadd_pd(lanes.carry[0], _mm256_set1_pd(group_base),
                                        _mm256_set_pd(0.0, 0.0, 0.0, first_group));
}

CALCOLA_AVX2_FMA void finish(const lane_state& state, const pass_block& block) {
    const avx2_lanes& lanes = lanes_in(state);
    for (int v = 0; v < vector_count; ++v) {
        alignas(32) double lane[4];
        _mm256_store_pd(lane, lanes.carry[v]);
        for (int l = 0; l < 4; ++l) block.carries[pass_in(v, l)] = lane[l];
    }
}

// One step of the wavefront: lane p works on group `step − p`. When not
// every lane is busy, the idle ones keep their remainder: a lane that has
// not started yet keeps the one from element 1, a lane that has passed the
// last group the one that goes to the sink.
template <bool all_lanes_busy>
CALCOLA_AVX2_FMA_INLINE __m256d remainder_of(avx2_lanes& lanes, __m256d dividend, __m256d quotient,
                                             int v, __m256d now, __m256d past_last) {
    const __m256d remainder = _mm256_fnmadd_pd(quotient, lanes.divisor[v], dividend);
    if (all_lanes_busy) return remainder;
    const __m256d started = _mm256_cmp_pd(lanes.pass[v], now, _CMP_LE_OQ);
    const __m256d not_done = _mm256_cmp_pd(lanes.pass[v], past_last, _CMP_GT_OQ);
    lanes.carry[v] = _mm256_blendv_pd(lanes.carry[v], remainder, _mm256_and_pd(started, not_done));
    return lanes.carry[v];
}

CALCOLA_AVX2_FMA_INLINE __m256d quotient_of(const avx2_lanes& lanes, __m256d dividend, int v) {
    return _mm256_floor_pd(_mm256_mul_pd(dividend, lanes.reciprocal[v]));
}

// The vectors go from the last to the first, so that each new dividend is
// formed as soon as the quotient it takes in is known, and few values are
// live at once: the dividends and one quotient and remainder pair.
template <bool all_lanes_busy>
CALCOLA_AVX2_FMA_INLINE void advance(avx2_lanes& lanes, __m256d (&dividend)[vector_count],
                                     double* groups, int group_count, int step) {
    const __m256d base = _mm256_set1_pd(group_base);
    const __m256d now = _mm256_set1_pd(step);
    const __m256d past_last = _mm256_set1_pd(step - group_count);
    constexpr int last = vector_count - 1;

    const __m256d last_quotient = quotient_of(lanes, dividend[last], last);
    __m256d remainder = remainder_of<all_lanes_busy>(lanes, dividend[last], last_quotient, last,
                                                     now, past_last);
    for (int v = last; v >= 1; --v) {
        const __m256d quotient = quotient_of(lanes, dividend[v - 1], v - 1);
        const __m256d next_remainder = remainder_of<all_lanes_busy>(
            lanes, dividend[v - 1], quotient, v - 1, now, past_last);
        dividend[v] = _mm256_fmadd_pd(remainder, base, quotient);
        remainder = next_remainder;
    }
    // Lanes [3, 0, 1, 2] of the last vector: its top lane, the block's last
    // pass, comes down to lane 0, the others move up one lane.
    const __m256d moved = _mm256_permute4x64_pd(last_quotient, _MM_SHUFFLE(2, 1, 0, 3));
    const int finished = step - (lane_count - 1);
    if (all_lanes_busy || (finished >= 0 && finished < group_count))
        _mm_store_sd(groups + finished, _mm256_castpd256_pd128(moved));
    const __m256d next_group = all_lanes_busy || step + 1 < group_count
                                   ? _mm256_broadcast_sd(groups + step + 1)
                                   : _mm256_setzero_pd();
    dividend[0] = _mm256_fmadd_pd(remainder, base, _mm256_blend_pd(moved, next_group, 1));
}

template <bool all_lanes_busy>
CALCOLA_AVX2_FMA void run_steps(avx2_lanes& lanes, double* groups, int group_count, int begin,
                                int end) {
    __m256d dividend[vector_count];
    for (int v = 0; v < vector_count; ++v) dividend[v] = lanes.dividend[v];
    for (int step = begin; step < end; ++step)
        advance<all_lanes_busy>(lanes, dividend, groups, group_count, step);
    for (int v = 0; v < vector_count; ++v) lanes.dividend[v] = dividend[v];
}

CALCOLA_AVX2_FMA int run(lane_state& state, const pass_block& block, int readable) {
    avx2_lanes& lanes = lanes_in(state);
    double* const groups = block.digits + 2;
    const int group_count = block.group_count - 1;
    const int end = steps_allowed(lane_count, group_count, readable);
    if (lanes.steps_run == 0 && end > 0) take_first_group(lanes, groups[0]);
    // Every lane is busy from the step at which the last lane starts until
    // the step before the first lane takes the last group; that last step
    // runs with the masks, so that it keeps the first lane's final remainder.
    const int busy_begin = lane_count - 1;
    const int busy_end = group_count - 1 > busy_begin ? group_count - 1 : busy_begin;
    int step = lanes.steps_run;
    const int masked_end = end < busy_begin ? end : busy_begin;
    if (step < masked_end) {
        run_steps<false>(lanes, groups, group_count, step, masked_end);
        step = masked_end;
    }
    const int busy_run_end = end < busy_end ? end : busy_end;
    if (step < busy_run_end) {
        run_steps<true>(lanes, groups, group_count, step, busy_run_end);
        step = busy_run_end;
    }
    if (step < end) {
        run_steps<false>(lanes, groups, group_count, step, end);
        step = end;
    }
    lanes.steps_run = step;
    return finished_after(lane_count, step);
}

}  // namespace

bool avx2_fma_available() {
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

lane_kernel avx2_fma_lane_kernel() { return {lane_count, start, run, finish}; }

}  // namespace calcola

#else

namespace calcola {

bool avx2_fma_available() { return false; }

lane_kernel avx2_fma_lane_kernel() { return portable_lane_kernel(); }

}  // namespace calcola

#endif
