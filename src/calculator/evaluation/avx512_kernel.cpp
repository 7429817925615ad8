// The quotient argument of the AVX2 kernel (avx2_fma_kernel.cpp) holds
// lane by lane: the same reciprocal rounded up, the same rounded product
// and floor, the same fused remainder and next dividend, eight lanes to a
// vector instead of four. Only the lane masks (mask registers instead of
// compared vectors) and the rotation of the last vector's quotients differ.

#include "calculator/evaluation/avx512_kernel.hpp"

#include "calculator/evaluation/digit_groups.hpp"
#include "calculator/evaluation/exact_domain.hpp"
#include "calculator/evaluation/processor_features.hpp"

#if defined(__x86_64__)

// GCC 12's AVX-512 header fills the unused source of some instructions
// with a placeholder that it reads uninitialised, and warns at every use.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include <utility>

// The attribute enables AVX-512F for one function at a time, so the rest of the translation unit
// keeps the baseline instruction set.
#define CALCOLA_AVX512 __attribute__((target("avx512f")))
// For helpers that take or return 512-bit vectors. An always_inline function can only be inlined
// into a caller whose target includes its own, so call these from CALCOLA_AVX512 functions alone.
#define CALCOLA_AVX512_INLINE __attribute__((target("avx512f"), always_inline)) inline

namespace calcola {
namespace {

constexpr int vector_count = Avx512Kernel::vector_count;
constexpr int lane_count = Avx512Kernel::lane_count;
constexpr int width = 8;
using Lanes = Avx512Kernel::Lanes;

// Lane l of vector v carries pair l·vector_count + v, as in the AVX2 kernel.
constexpr int pass_in(int vector, int lane) { return lane * vector_count + vector; }

// The largest divisor is 13527·13526 = 182,966,202, inside the bound. A larger max_term_count has
// to pass this check as well as those in exact_domain.hpp.
static_assert(max_kernel_divisor < 3.1e8, "the quotient argument of the AVX2 kernel");

// The working copy of Lanes during one run. The dividends are kept apart from it, because they are
// replaced at every step while divisor, reciprocal and pass stay constant.
struct VectorLanes {
    __m512d divisor[vector_count];
    __m512d reciprocal[vector_count];
    __m512d pass[vector_count];
    __m512d carry[vector_count];
};

// Gathers the eight values of one vector from an array in pass order, at a stride of vector_count:
// vector 1 takes elements 1, 13, 25 and so on up to 85.
CALCOLA_AVX512_INLINE __m512d per_lane(const double* by_pass, int vector) {
    alignas(64) double lanes[width];
    for (int l = 0; l < width; ++l) lanes[l] = by_pass[pass_in(vector, l)];
    return _mm512_load_pd(lanes);
}

// A reciprocal below 1/d could bring the product for an exact multiple of d just under the whole
// quotient, and the floor would then be one too small. The fused error is rounded only once, so
// its sign is reliable: for d = 3 the nearest double gives −2^-54 and is raised by one step, for d
// = 2 the error is 0 and 0.5 stays.
CALCOLA_AVX512_INLINE __m512d reciprocal_rounded_up(__m512d divisor) {
    const __m512d one = _mm512_set1_pd(1.0);
    const __m512d nearest = _mm512_div_pd(one, divisor);
    const __m512d error = _mm512_fmsub_pd(nearest, divisor, one);
    const __mmask8 below = _mm512_cmp_pd_mask(error, _mm512_setzero_pd(), _CMP_LT_OQ);
    // Positive doubles are ordered like their bit patterns: +1 is the next one.
    const __m512d next = _mm512_castsi512_pd(_mm512_add_epi64(_mm512_castpd_si512(nearest), _mm512_set1_epi64(1)));
    return _mm512_mask_mov_pd(nearest, below, next);
}

CALCOLA_AVX512 void start_lanes(Lanes& lanes, const PassBlock& block) {
    const __m512d base = _mm512_set1_pd(fixed::group_base);
    for (int v = 0; v < vector_count; ++v) {
        const __m512d divisor = per_lane(block.divisors, v);
        const __m512d carry = per_lane(block.carries, v);
        alignas(64) double passes[width];
        for (int l = 0; l < width; ++l) passes[l] = pass_in(v, l);
        _mm512_store_pd(lanes.divisor + width * v, divisor);
        _mm512_store_pd(lanes.reciprocal + width * v, reciprocal_rounded_up(divisor));
        _mm512_store_pd(lanes.pass + width * v, _mm512_load_pd(passes));
        _mm512_store_pd(lanes.carry + width * v, carry);
        // Lane 0's first group is still missing here; run_lanes adds it. Every other lane gets its
        // first group as the quotient of the pass before it.
        _mm512_store_pd(lanes.dividend + width * v, _mm512_mul_pd(carry, base));
    }
    lanes.steps_run = 0;
}

// Puts the remainders back in pass order. They are final only once every lane has divided its last
// streamed group.
CALCOLA_AVX512 void finish_lanes(const Lanes& lanes, const PassBlock& block) {
    for (int v = 0; v < vector_count; ++v) {
        for (int l = 0; l < width; ++l) block.carries[pass_in(v, l)] = lanes.carry[width * v + l];
    }
}

// One step of the wavefront, as in the AVX2 kernel: the idle lanes keep
// their remainder.
template <bool all_lanes_busy>
CALCOLA_AVX512_INLINE __m512d remainder_of(VectorLanes& lanes, __m512d dividend, __m512d quotient, int v, __m512d now,
                                           __m512d past_last) {
    const __m512d remainder = _mm512_fnmadd_pd(quotient, lanes.divisor[v], dividend);
    // The carry is not updated on this path; the live remainder exists only inside the next
    // dividend. A lane's last group must therefore go through the masked path, or its final
    // remainder would be lost.
    if (all_lanes_busy) return remainder;
    // Pass p divides group step − p, so it is busy while step − streamed_groups < p <= step. At
    // step 5 with 3 groups, passes 3, 4 and 5 are busy.
    const __mmask8 started = _mm512_cmp_pd_mask(lanes.pass[v], now, _CMP_LE_OQ);
    const __mmask8 not_done = _mm512_cmp_pd_mask(lanes.pass[v], past_last, _CMP_GT_OQ);
    lanes.carry[v] = _mm512_mask_mov_pd(lanes.carry[v], started & not_done, remainder);
    return lanes.carry[v];
}

CALCOLA_AVX512_INLINE __m512d quotient_of(const VectorLanes& lanes, __m512d dividend, int v) {
    // With the scale bits of the control left at zero, roundscale rounds to whole numbers, here
    // downwards.
    return _mm512_roundscale_pd(_mm512_mul_pd(dividend, lanes.reciprocal[v]),
                                _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
}

// Goes from the last vector down, so that dividend[v − 1] is divided before its own replacement is
// written. On entry `remainder` belongs to vector v; at the end it is that of vector 0, whose next
// dividend `advance` completes. An idle lane's quotient does no harm: the lane it goes to is idle
// in the next step too.
template <bool all_lanes_busy, int v>
CALCOLA_AVX512_INLINE void advance_vectors(VectorLanes& lanes, __m512d (&dividend)[vector_count], __m512d& remainder,
                                           __m512d now, __m512d past_last) {
    if constexpr (v >= 1) {
        const __m512d quotient = quotient_of(lanes, dividend[v - 1], v - 1);
        const __m512d next_remainder =
            remainder_of<all_lanes_busy>(lanes, dividend[v - 1], quotient, v - 1, now, past_last);
        dividend[v] = _mm512_fmadd_pd(remainder, _mm512_set1_pd(fixed::group_base), quotient);
        remainder = next_remainder;
        advance_vectors<all_lanes_busy, v - 1>(lanes, dividend, remainder, now, past_last);
    }
}

// Moves every pass on by one group. Pass p takes as its next group the quotient pass p − 1 has
// just made: for vector 3, lane 2 (pass 27) that is vector 2, lane 2, but for vector 0, lane 2
// (pass 24) it is vector 11, lane 1, hence the rotation.
template <bool all_lanes_busy>
CALCOLA_AVX512_INLINE void advance(VectorLanes& lanes, __m512d (&dividend)[vector_count], double* groups,
                                   int streamed_groups, int step) {
    const __m512d base = _mm512_set1_pd(fixed::group_base);
    const __m512d now = _mm512_set1_pd(step);
    const __m512d past_last = _mm512_set1_pd(step - streamed_groups);
    constexpr int last = vector_count - 1;

    const __m512d last_quotient = quotient_of(lanes, dividend[last], last);
    __m512d remainder = remainder_of<all_lanes_busy>(lanes, dividend[last], last_quotient, last, now, past_last);
    advance_vectors<all_lanes_busy, last>(lanes, dividend, remainder, now, past_last);
    // Lanes [7, 0, 1, .. 6] of the last vector: its top lane, the block's
    // last pair, comes down to lane 0, the others move up one lane.
    const __m512d moved = _mm512_permutexvar_pd(_mm512_set_epi64(6, 5, 4, 3, 2, 1, 0, 7), last_quotient);
    // The last pass, 95, finishes group 0 at step 95. The results overwrite the array 96 elements
    // behind the group being read, so no unread group is lost.
    const int finished = step - (lane_count - 1);
    if (all_lanes_busy || (finished >= 0 && finished < streamed_groups))
        _mm_store_sd(groups + finished, _mm512_castpd512_pd128(moved));
    // Past the last group lane 0 is fed zero, which it never divides as a busy lane.
    const double next_group = all_lanes_busy || step + 1 < streamed_groups ? groups[step + 1] : 0.0;
    dividend[0] = _mm512_fmadd_pd(remainder, base, _mm512_mask_mov_pd(moved, 1, _mm512_set1_pd(next_group)));
}

// The fold expands to one assignment per vector, each with a constant index.
template <std::size_t... v>
CALCOLA_AVX512_INLINE void copy_vectors(const __m512d (&from)[vector_count], __m512d (&to)[vector_count],
                                        std::index_sequence<v...>) {
    ((to[v] = from[v]), ...);
}

// Works on a local copy of the dividends, which the compiler can keep in registers across the
// loop, and writes it back for the next stretch.
template <bool all_lanes_busy>
CALCOLA_AVX512 void run_steps(VectorLanes& lanes, __m512d (&dividend_state)[vector_count], double* groups,
                              int streamed_groups, int begin, int end) {
    constexpr auto each_vector = std::make_index_sequence<vector_count>{};
    __m512d dividend[vector_count];
    copy_vectors(dividend_state, dividend, each_vector);
    for (int step = begin; step < end; ++step) advance<all_lanes_busy>(lanes, dividend, groups, streamed_groups, step);
    copy_vectors(dividend, dividend_state, each_vector);
}

// Resumes at the step where the previous call stopped and goes as far as `readable` allows. The
// result tells the caller how far the block's output is finished, which the next block takes as
// its own `readable`.
CALCOLA_AVX512 int run_lanes(Lanes& state, const PassBlock& block, int readable) {
    // Element 1 is divided before the streaming starts, so the stream covers elements 2 to
    // group_count.
    double* const groups = block.digits + 2;
    const int streamed_groups = block.group_count - 1;
    const int end = steps_allowed(lane_count, streamed_groups, readable);
    VectorLanes lanes;
    __m512d dividend[vector_count];
    for (int v = 0; v < vector_count; ++v) {
        lanes.divisor[v] = _mm512_load_pd(state.divisor + width * v);
        lanes.reciprocal[v] = _mm512_load_pd(state.reciprocal + width * v);
        lanes.pass[v] = _mm512_load_pd(state.pass + width * v);
        lanes.carry[v] = _mm512_load_pd(state.carry + width * v);
        dividend[v] = _mm512_load_pd(state.dividend + width * v);
    }
    // Group 0 enters lane 0 only once a step is allowed, since before that it may not be readable.
    // Later groups are added by `advance`.
    if (state.steps_run == 0 && end > 0)
        dividend[0] = _mm512_fmadd_pd(lanes.carry[0], _mm512_set1_pd(fixed::group_base),
                                      _mm512_mask_mov_pd(_mm512_setzero_pd(), 1, _mm512_set1_pd(groups[0])));
    int step = state.steps_run;
    for (const StepStretch& stretch : step_stretches(lane_count, streamed_groups, step, end)) {
        if (stretch.all_lanes_busy) {
            run_steps<true>(lanes, dividend, groups, streamed_groups, stretch.begin, stretch.end);
        } else {
            run_steps<false>(lanes, dividend, groups, streamed_groups, stretch.begin, stretch.end);
        }
        step = stretch.end;
    }
    // The dividends carry the steps in progress over to the next call, the carries the remainders
    // of idle lanes.
    for (int v = 0; v < vector_count; ++v) {
        _mm512_store_pd(state.carry + width * v, lanes.carry[v]);
        _mm512_store_pd(state.dividend + width * v, dividend[v]);
    }
    state.steps_run = step;
    return finished_after(lane_count, step);
}

}  // namespace

bool avx512_available() { return processor_features().avx512; }

// These members have no target attribute, so code built for the baseline can call them; the
// AVX-512 instructions stay in the functions behind them.
void Avx512Kernel::start(Lanes& lanes, const PassBlock& block) { start_lanes(lanes, block); }
int Avx512Kernel::run(Lanes& lanes, const PassBlock& block, int readable) { return run_lanes(lanes, block, readable); }
void Avx512Kernel::finish(const Lanes& lanes, const PassBlock& block) { finish_lanes(lanes, block); }

}  // namespace calcola

#else

namespace calcola {

// Never called: avx512_available() is false.
bool avx512_available() { return false; }
void Avx512Kernel::start(Lanes&, const PassBlock&) {}
int Avx512Kernel::run(Lanes&, const PassBlock&, int) { return 1; }
void Avx512Kernel::finish(const Lanes&, const PassBlock&) {}

}  // namespace calcola

#endif
