// Exact quotient with a reciprocal rounded up, as in avx2_fma_kernel.cpp:
// with c the smallest double not below 1/d, q = floor(n·c), the rounded
// product rounded down, is floor(n/d) for every dividend n below d·10^7 and
// every divisor d up to max_kernel_divisor (the argument is that file's; it
// needs only a product rounded to nearest and an exact floor). c is found
// once per lane: 1/d rounded to nearest, raised to the next double when
// c·d − 1, computed exactly by the C library's fused multiply-add, shows it
// below 1/d.
//
// Without a fused multiply-add in the vectors, the remainder n − q·d and
// the next dividend r·10^7 + x take a product and a sum each; all of them
// are whole numbers below 2^53 (q·d <= n), so every one is exact and the
// results are those of the fused steps.
//
// The steps per vector: product, floor, product, difference, product, sum;
// the last one reads the quotient that the vector before it produced in the
// previous step.

#include "calculator/evaluation/simd128_kernel.hpp"

#include "calculator/evaluation/digit_groups.hpp"
#include "calculator/evaluation/exact_domain.hpp"

#if defined(__wasm_simd128__)

#include <cmath>
#include <limits>
#include <utility>
#include <wasm_simd128.h>

#define CALCOLA_SIMD128_INLINE __attribute__((always_inline)) inline

namespace calcola {
namespace {

constexpr int vector_count = Simd128Kernel::vector_count;
constexpr int lane_count = Simd128Kernel::lane_count;
using Lanes = Simd128Kernel::Lanes;

// Lane l of vector v carries pair l·vector_count + v. A quotient leaving
// vector v goes to vector v + 1 in the same lane; only the last vector's
// quotients move: its lane 0 up into lane 1 of vector 0, its lane 1, the
// block's last pair, out of the block.
constexpr int pass_in(int vector, int lane) { return lane * vector_count + vector; }

static_assert(max_kernel_divisor < 3.1e8, "the quotient argument of avx2_fma_kernel.cpp");

// The lanes in registers while a run lasts.
struct VectorLanes {
    v128_t divisor[vector_count];
    v128_t reciprocal[vector_count];
    v128_t pass[vector_count];
    v128_t carry[vector_count];
};

double reciprocal_rounded_up(double divisor) {
    const double nearest = 1.0 / divisor;
    if (std::fma(nearest, divisor, -1.0) < 0) return std::nextafter(nearest, std::numeric_limits<double>::infinity());
    return nearest;
}

void start_lanes(Lanes& lanes, const PassBlock& block) {
    for (int v = 0; v < vector_count; ++v) {
        for (int l = 0; l < 2; ++l) {
            const int p = pass_in(v, l);
            const double divisor = block.divisors[p];
            lanes.divisor[2 * v + l] = divisor;
            lanes.reciprocal[2 * v + l] = reciprocal_rounded_up(divisor);
            lanes.pass[2 * v + l] = p;
            lanes.carry[2 * v + l] = block.carries[p];
            lanes.dividend[2 * v + l] = block.carries[p] * fixed::group_base;
        }
    }
    lanes.steps_run = 0;
}

void finish_lanes(const Lanes& lanes, const PassBlock& block) {
    for (int v = 0; v < vector_count; ++v) {
        for (int l = 0; l < 2; ++l) block.carries[pass_in(v, l)] = lanes.carry[2 * v + l];
    }
}

// One step of the wavefront: lane p works on group `step − p`. When not
// every lane is busy, the idle ones keep their remainder: a lane that has
// not started yet keeps the one from element 1, a lane that has passed the
// last group the one that goes to the sink.
template <bool all_lanes_busy>
CALCOLA_SIMD128_INLINE v128_t remainder_of(VectorLanes& lanes, v128_t dividend, v128_t quotient, int v, v128_t now,
                                           v128_t past_last) {
    const v128_t remainder = wasm_f64x2_sub(dividend, wasm_f64x2_mul(quotient, lanes.divisor[v]));
    if (all_lanes_busy) return remainder;
    const v128_t started = wasm_f64x2_le(lanes.pass[v], now);
    const v128_t not_done = wasm_f64x2_gt(lanes.pass[v], past_last);
    lanes.carry[v] = wasm_v128_bitselect(remainder, lanes.carry[v], wasm_v128_and(started, not_done));
    return lanes.carry[v];
}

CALCOLA_SIMD128_INLINE v128_t quotient_of(const VectorLanes& lanes, v128_t dividend, int v) {
    return wasm_f64x2_floor(wasm_f64x2_mul(dividend, lanes.reciprocal[v]));
}

CALCOLA_SIMD128_INLINE v128_t next_dividend(v128_t remainder, v128_t incoming) {
    return wasm_f64x2_add(wasm_f64x2_mul(remainder, wasm_f64x2_splat(fixed::group_base)), incoming);
}

// The vectors go from the last to the first, so that each new dividend is
// formed as soon as the quotient it takes in is known.
template <bool all_lanes_busy, int v>
CALCOLA_SIMD128_INLINE void advance_vectors(VectorLanes& lanes, v128_t (&dividend)[vector_count], v128_t& remainder,
                                            v128_t now, v128_t past_last) {
    if constexpr (v >= 1) {
        const v128_t quotient = quotient_of(lanes, dividend[v - 1], v - 1);
        const v128_t next_remainder =
            remainder_of<all_lanes_busy>(lanes, dividend[v - 1], quotient, v - 1, now, past_last);
        dividend[v] = next_dividend(remainder, quotient);
        remainder = next_remainder;
        advance_vectors<all_lanes_busy, v - 1>(lanes, dividend, remainder, now, past_last);
    }
}

template <bool all_lanes_busy>
CALCOLA_SIMD128_INLINE void advance(VectorLanes& lanes, v128_t (&dividend)[vector_count], double* groups,
                                    int streamed_groups, int step) {
    const v128_t now = wasm_f64x2_splat(step);
    const v128_t past_last = wasm_f64x2_splat(step - streamed_groups);
    constexpr int last = vector_count - 1;

    const v128_t last_quotient = quotient_of(lanes, dividend[last], last);
    v128_t remainder = remainder_of<all_lanes_busy>(lanes, dividend[last], last_quotient, last, now, past_last);
    advance_vectors<all_lanes_busy, last>(lanes, dividend, remainder, now, past_last);
    const int finished = step - (lane_count - 1);
    if (all_lanes_busy || (finished >= 0 && finished < streamed_groups))
        groups[finished] = wasm_f64x2_extract_lane(last_quotient, 1);
    const double next_group = all_lanes_busy || step + 1 < streamed_groups ? groups[step + 1] : 0.0;
    // Lane 0 takes the next group, lane 1 the quotient of the last vector's lane 0.
    const v128_t incoming = wasm_i64x2_shuffle(wasm_f64x2_splat(next_group), last_quotient, 0, 2);
    dividend[0] = next_dividend(remainder, incoming);
}

template <std::size_t... v>
CALCOLA_SIMD128_INLINE void copy_vectors(const v128_t (&from)[vector_count], v128_t (&to)[vector_count],
                                         std::index_sequence<v...>) {
    ((to[v] = from[v]), ...);
}

// The dividends stay in registers for the whole stretch: a local copy
// taken and given back with constant indices only.
template <bool all_lanes_busy>
void run_steps(VectorLanes& lanes, v128_t (&dividend_state)[vector_count], double* groups, int streamed_groups,
               int begin, int end) {
    constexpr auto each_vector = std::make_index_sequence<vector_count>{};
    v128_t dividend[vector_count];
    copy_vectors(dividend_state, dividend, each_vector);
    for (int step = begin; step < end; ++step) advance<all_lanes_busy>(lanes, dividend, groups, streamed_groups, step);
    copy_vectors(dividend, dividend_state, each_vector);
}

int run_lanes(Lanes& state, const PassBlock& block, int readable) {
    double* const groups = block.digits + 2;
    const int streamed_groups = block.group_count - 1;
    const int end = steps_allowed(lane_count, streamed_groups, readable);
    VectorLanes lanes;
    v128_t dividend[vector_count];
    for (int v = 0; v < vector_count; ++v) {
        lanes.divisor[v] = wasm_v128_load(state.divisor + 2 * v);
        lanes.reciprocal[v] = wasm_v128_load(state.reciprocal + 2 * v);
        lanes.pass[v] = wasm_v128_load(state.pass + 2 * v);
        lanes.carry[v] = wasm_v128_load(state.carry + 2 * v);
        dividend[v] = wasm_v128_load(state.dividend + 2 * v);
    }
    // Pass 0 starts on group 0 at step 0; every other lane gets its first
    // dividend from the lane before it.
    if (state.steps_run == 0 && end > 0) dividend[0] = next_dividend(lanes.carry[0], wasm_f64x2_make(groups[0], 0.0));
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
        wasm_v128_store(state.carry + 2 * v, lanes.carry[v]);
        wasm_v128_store(state.dividend + 2 * v, dividend[v]);
    }
    state.steps_run = step;
    return finished_after(lane_count, step);
}

}  // namespace

bool simd128_available() { return true; }

void Simd128Kernel::start(Lanes& lanes, const PassBlock& block) { start_lanes(lanes, block); }
int Simd128Kernel::run(Lanes& lanes, const PassBlock& block, int readable) { return run_lanes(lanes, block, readable); }
void Simd128Kernel::finish(const Lanes& lanes, const PassBlock& block) { finish_lanes(lanes, block); }

}  // namespace calcola

#else

namespace calcola {

// Never called: simd128_available() is false.
bool simd128_available() { return false; }
void Simd128Kernel::start(Lanes&, const PassBlock&) {}
int Simd128Kernel::run(Lanes&, const PassBlock&, int) { return 1; }
void Simd128Kernel::finish(const Lanes&, const PassBlock&) {}

}  // namespace calcola

#endif
