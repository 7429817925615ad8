// Exact quotient with a reciprocal rounded up. With c the smallest double
// not below 1/d,
//     q = floor(n·c)   rounded product, then rounded down.
// 1/d <= c < (1/d)(1 + 2^−52), as doubles near 1/d are at most 2^−52·(1/d)
// apart. Write n = q·d + r with 0 <= r <= d − 1 and q < 10^7. From below:
// n·c >= n/d >= q, and q is a double, so the rounded product is not below
// q. From above: n·c < n/d + (n/d)·2^−52 <= q + 1 − 1/d + 2.3·10^−9, and
// rounding adds at most half an ulp of a value below 2^24, 9.4·10^−10; as
// d <= max_kernel_divisor < 1.83·10^8, 1/d > 5.4·10^−9 exceeds both, so the
// product stays below q + 1 and its floor is q. (The argument holds for any
// d below 3.1·10^8.) For d = 1 (the idle lanes) c = 1 and the product is n.
//
// c itself: 1/d rounded to nearest, raised to the next double when the fused
// c·d − 1, which is exact in sign, shows it below 1/d.
//
// The steps per vector: product, floor, fused r = n − q·d, fused
// n' = r·10^7 + x; the last one reads the quotient that the vector before it
// produced in the previous step.

#include "calculator/evaluation/avx2_fma_kernel.hpp"

#include "calculator/evaluation/digit_groups.hpp"
#include "calculator/evaluation/exact_domain.hpp"
#include "calculator/evaluation/processor_features.hpp"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <utility>

#define CALCOLA_AVX2_FMA __attribute__((target("avx2,fma")))
#define CALCOLA_AVX2_FMA_INLINE __attribute__((target("avx2,fma"), always_inline)) inline

namespace calcola {
namespace {

constexpr int vector_count = Avx2FmaKernel::vector_count;
constexpr int lane_count = Avx2FmaKernel::lane_count;
using Lanes = Avx2FmaKernel::Lanes;

// Lane l of vector v carries pair l·vector_count + v. A quotient leaving
// vector v goes to vector v + 1 in the same lane, so within a step no
// vector needs a shuffle; only the last vector's quotients move up one lane
// into vector 0, and the one leaving its top lane has passed the whole block.
constexpr int pass_in(int vector, int lane) { return lane * vector_count + vector; }

static_assert(max_kernel_divisor < 3.1e8, "the quotient argument above");

// The lanes in registers while a run lasts.
struct VectorLanes {
    __m256d divisor[vector_count];
    __m256d reciprocal[vector_count];
    __m256d pass[vector_count];
    __m256d carry[vector_count];
};

CALCOLA_AVX2_FMA_INLINE __m256d per_lane(const double* by_pass, int vector) {
    return _mm256_set_pd(by_pass[pass_in(vector, 3)], by_pass[pass_in(vector, 2)], by_pass[pass_in(vector, 1)],
                         by_pass[pass_in(vector, 0)]);
}

CALCOLA_AVX2_FMA_INLINE __m256d reciprocal_rounded_up(__m256d divisor) {
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d nearest = _mm256_div_pd(one, divisor);
    const __m256d error = _mm256_fmsub_pd(nearest, divisor, one);
    const __m256d below = _mm256_cmp_pd(error, _mm256_setzero_pd(), _CMP_LT_OQ);
    // Positive doubles are ordered like their bit patterns: +1 is the next one.
    const __m256d next = _mm256_castsi256_pd(_mm256_add_epi64(_mm256_castpd_si256(nearest), _mm256_set1_epi64x(1)));
    return _mm256_blendv_pd(nearest, next, below);
}

CALCOLA_AVX2_FMA void start_lanes(Lanes& lanes, const PassBlock& block) {
    const __m256d base = _mm256_set1_pd(fixed::group_base);
    for (int v = 0; v < vector_count; ++v) {
        const __m256d divisor = per_lane(block.divisors, v);
        const __m256d carry = per_lane(block.carries, v);
        _mm256_store_pd(lanes.divisor + 4 * v, divisor);
        _mm256_store_pd(lanes.reciprocal + 4 * v, reciprocal_rounded_up(divisor));
        _mm256_store_pd(lanes.pass + 4 * v, _mm256_set_pd(pass_in(v, 3), pass_in(v, 2), pass_in(v, 1), pass_in(v, 0)));
        _mm256_store_pd(lanes.carry + 4 * v, carry);
        _mm256_store_pd(lanes.dividend + 4 * v, _mm256_mul_pd(carry, base));
    }
    lanes.steps_run = 0;
}

CALCOLA_AVX2_FMA void finish_lanes(const Lanes& lanes, const PassBlock& block) {
    for (int v = 0; v < vector_count; ++v) {
        for (int l = 0; l < 4; ++l) block.carries[pass_in(v, l)] = lanes.carry[4 * v + l];
    }
}

// One step of the wavefront: lane p works on group `step − p`. When not
// every lane is busy, the idle ones keep their remainder: a lane that has
// not started yet keeps the one from element 1, a lane that has passed the
// last group the one that goes to the sink.
template <bool all_lanes_busy>
CALCOLA_AVX2_FMA_INLINE __m256d remainder_of(VectorLanes& lanes, __m256d dividend, __m256d quotient, int v, __m256d now,
                                             __m256d past_last) {
    const __m256d remainder = _mm256_fnmadd_pd(quotient, lanes.divisor[v], dividend);
    if (all_lanes_busy) return remainder;
    const __m256d started = _mm256_cmp_pd(lanes.pass[v], now, _CMP_LE_OQ);
    const __m256d not_done = _mm256_cmp_pd(lanes.pass[v], past_last, _CMP_GT_OQ);
    lanes.carry[v] = _mm256_blendv_pd(lanes.carry[v], remainder, _mm256_and_pd(started, not_done));
    return lanes.carry[v];
}

CALCOLA_AVX2_FMA_INLINE __m256d quotient_of(const VectorLanes& lanes, __m256d dividend, int v) {
    return _mm256_floor_pd(_mm256_mul_pd(dividend, lanes.reciprocal[v]));
}

// The vectors go from the last to the first, so that each new dividend is
// formed as soon as the quotient it takes in is known, and few values are
// live at once: the dividends and one quotient and remainder pair. The
// recursion spells the vectors out with constant indices before the
// compiler places the dividends, so they stay in registers.
template <bool all_lanes_busy, int v>
CALCOLA_AVX2_FMA_INLINE void advance_vectors(VectorLanes& lanes, __m256d (&dividend)[vector_count], __m256d& remainder,
                                             __m256d now, __m256d past_last) {
    if constexpr (v >= 1) {
        const __m256d quotient = quotient_of(lanes, dividend[v - 1], v - 1);
        const __m256d next_remainder =
            remainder_of<all_lanes_busy>(lanes, dividend[v - 1], quotient, v - 1, now, past_last);
        dividend[v] = _mm256_fmadd_pd(remainder, _mm256_set1_pd(fixed::group_base), quotient);
        remainder = next_remainder;
        advance_vectors<all_lanes_busy, v - 1>(lanes, dividend, remainder, now, past_last);
    }
}

template <bool all_lanes_busy>
CALCOLA_AVX2_FMA_INLINE void advance(VectorLanes& lanes, __m256d (&dividend)[vector_count], double* groups,
                                     int streamed_groups, int step) {
    const __m256d base = _mm256_set1_pd(fixed::group_base);
    const __m256d now = _mm256_set1_pd(step);
    const __m256d past_last = _mm256_set1_pd(step - streamed_groups);
    constexpr int last = vector_count - 1;

    const __m256d last_quotient = quotient_of(lanes, dividend[last], last);
    __m256d remainder = remainder_of<all_lanes_busy>(lanes, dividend[last], last_quotient, last, now, past_last);
    advance_vectors<all_lanes_busy, last>(lanes, dividend, remainder, now, past_last);
    // Lanes [3, 0, 1, 2] of the last vector: its top lane, the block's last
    // pair, comes down to lane 0, the others move up one lane.
    const __m256d moved = _mm256_permute4x64_pd(last_quotient, _MM_SHUFFLE(2, 1, 0, 3));
    const int finished = step - (lane_count - 1);
    if (all_lanes_busy || (finished >= 0 && finished < streamed_groups))
        _mm_store_sd(groups + finished, _mm256_castpd256_pd128(moved));
    const __m256d next_group =
        all_lanes_busy || step + 1 < streamed_groups ? _mm256_broadcast_sd(groups + step + 1) : _mm256_setzero_pd();
    dividend[0] = _mm256_fmadd_pd(remainder, base, _mm256_blend_pd(moved, next_group, 1));
}

template <std::size_t... v>
CALCOLA_AVX2_FMA_INLINE void copy_vectors(const __m256d (&from)[vector_count], __m256d (&to)[vector_count],
                                          std::index_sequence<v...>) {
    ((to[v] = from[v]), ...);
}

// The dividends stay in registers for the whole stretch: a local copy
// taken and given back with constant indices only.
template <bool all_lanes_busy>
CALCOLA_AVX2_FMA void run_steps(VectorLanes& lanes, __m256d (&dividend_state)[vector_count], double* groups,
                                int streamed_groups, int begin, int end) {
    constexpr auto each_vector = std::make_index_sequence<vector_count>{};
    __m256d dividend[vector_count];
    copy_vectors(dividend_state, dividend, each_vector);
    for (int step = begin; step < end; ++step) advance<all_lanes_busy>(lanes, dividend, groups, streamed_groups, step);
    copy_vectors(dividend, dividend_state, each_vector);
}

CALCOLA_AVX2_FMA int run_lanes(Lanes& state, const PassBlock& block, int readable) {
    double* const groups = block.digits + 2;
    const int streamed_groups = block.group_count - 1;
    const int end = steps_allowed(lane_count, streamed_groups, readable);
    VectorLanes lanes;
    __m256d dividend[vector_count];
    for (int v = 0; v < vector_count; ++v) {
        lanes.divisor[v] = _mm256_load_pd(state.divisor + 4 * v);
        lanes.reciprocal[v] = _mm256_load_pd(state.reciprocal + 4 * v);
        lanes.pass[v] = _mm256_load_pd(state.pass + 4 * v);
        lanes.carry[v] = _mm256_load_pd(state.carry + 4 * v);
        dividend[v] = _mm256_load_pd(state.dividend + 4 * v);
    }
    // Pass 0 starts on group 0 at step 0; every other lane gets its first
    // dividend from the lane before it.
    if (state.steps_run == 0 && end > 0)
        dividend[0] =
            _mm256_fmadd_pd(lanes.carry[0], _mm256_set1_pd(fixed::group_base), _mm256_set_pd(0.0, 0.0, 0.0, groups[0]));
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
        _mm256_store_pd(state.carry + 4 * v, lanes.carry[v]);
        _mm256_store_pd(state.dividend + 4 * v, dividend[v]);
    }
    state.steps_run = step;
    return finished_after(lane_count, step);
}

}  // namespace

bool avx2_fma_available() { return processor_features().avx2_fma; }

void Avx2FmaKernel::start(Lanes& lanes, const PassBlock& block) { start_lanes(lanes, block); }
int Avx2FmaKernel::run(Lanes& lanes, const PassBlock& block, int readable) { return run_lanes(lanes, block, readable); }
void Avx2FmaKernel::finish(const Lanes& lanes, const PassBlock& block) { finish_lanes(lanes, block); }

}  // namespace calcola

#else

namespace calcola {

// Never called: avx2_fma_available() is false.
bool avx2_fma_available() { return false; }
void Avx2FmaKernel::start(Lanes&, const PassBlock&) {}
int Avx2FmaKernel::run(Lanes&, const PassBlock&, int) { return 1; }
void Avx2FmaKernel::finish(const Lanes&, const PassBlock&) {}

}  // namespace calcola

#endif
