// The portable kernel: plain double arithmetic that any processor runs.
//
// Exact quotient without a rounding instruction. With c = 1/k rounded to
// nearest and the offset h = 0.5 − k/2 (exact, as k is whole),
//     u = (d + h)·c        then  q = (u + 1.5·2^52) − 1.5·2^52.
// d + h is exact (a half-integer below 2^38). Writing d = q·k + r with
// 0 <= r < k, the exact value (d + h)/k = q − 1/2 + (r + 1/2)/k lies within
// 1/2 − 1/(2k) of q, so q is its nearest whole number with a margin of
// 1/(2k) >= 3.6·10^−5 (k <= 13527). The computed u differs from it by at most
// |u|·2^−53 for c and half an ulp of u for the product, together below
// 2.1·10^−9 for |u| < 10^7: u still rounds to q, never to a tie. Adding
// 1.5·2^52 rounds to a whole number (the spacing of doubles there is 1) and
// subtracting it again is exact, giving q; a zero quotient comes out as +0,
// as the straight floor gives it. Fusing the product with the addition
// only removes a rounding, which keeps the argument; the arithmetic must
// not be reassociated (no fast-math).

#include "calculator/spigot_lanes.hpp"

#include <new>

namespace calcola {
namespace {

constexpr int lane_count = 16;
static_assert(lane_count <= max_pass_lanes);
constexpr double rounding_shift = 6755399441055744.0;  // 1.5·2^52

struct portable_lanes {
    double divisor[lane_count];
    double reciprocal[lane_count];
    double offset[lane_count];
    double carry[lane_count];
    // pending[p] is the group waiting for lane p; pending[lane_count] is the
    // group that the last lane has just finished.
    double pending[lane_count + 1];
    int steps_run;
};
static_assert(sizeof(portable_lanes) <= sizeof(lane_state));

portable_lanes& lanes_in(lane_state& state) {
    return *std::launder(reinterpret_cast<portable_lanes*>(state.bytes));
}

const portable_lanes& lanes_in(const lane_state& state) {
    return *std::launder(reinterpret_cast<const portable_lanes*>(state.bytes));
}

void start(lane_state& state, const pass_block& block) {
    portable_lanes& lanes = *new (state.bytes) portable_lanes;
    for (int p = 0; p < lane_count; ++p) {
        const double k = block.divisors[p];
        lanes.divisor[p] = k;
        lanes.reciprocal[p] = 1.0 / k;
        lanes.offset[p] = 0.5 - 0.5 * k;
        lanes.carry[p] = block.carries[p];
        lanes.pending[p] = 0.0;
    }
    lanes.pending[lane_count] = 0.0;
    lanes.steps_run = 0;
}

// Lane p takes its pending group: one step of its pass.
inline void divide_in_lane(portable_lanes& lanes, int p) {
    const double dividend = lanes.carry[p] * group_base + lanes.pending[p];
    const double estimate = (dividend + lanes.offset[p]) * lanes.reciprocal[p];
    const double quotient = (estimate + rounding_shift) - rounding_shift;
    lanes.carry[p] = dividend - quotient * lanes.divisor[p];
    lanes.pending[p + 1] = quotient;
}

// One step of the wavefront: lane p works on group `step − p` when that is
// a group. Lanes go from the last to the first so that each hands its
// quotient on only after the next lane has taken the previous one; then
// the first lane gets the group for its next step.
template <bool all_lanes_busy>
inline void advance(portable_lanes& lanes, double* groups, int group_count, int step) {
    for (int p = lane_count - 1; p >= 0; --p) {
        if (all_lanes_busy || (p <= step && step - p < group_count)) divide_in_lane(lanes, p);
    }
    const int finished = step - (lane_count - 1);
    if (all_lanes_busy || (finished >= 0 && finished < group_count))
        groups[finished] = lanes.pending[lane_count];
    lanes.pending[0] = all_lanes_busy || step + 1 < group_count ? groups[step + 1] : 0.0;
}

int run(lane_state& state, const pass_block& block, int readable) {
    portable_lanes& lanes = lanes_in(state);
    double* const groups = block.digits + 2;
    const int group_count = block.group_count - 1;
    const int end = steps_allowed(lane_count, group_count, readable);
    if (lanes.steps_run == 0 && end > 0) lanes.pending[0] = groups[0];
    // Every lane is busy from the step at which the last lane starts until
    // the step before the first lane takes the last group (whose next group
    // does not exist).
    const int busy_begin = lane_count - 1;
    const int busy_end = group_count - 1;
    for (int step = lanes.steps_run; step < end; ++step) {
        if (step >= busy_begin && step < busy_end) {
            advance<true>(lanes, groups, group_count, step);
        } else {
            advance<false>(lanes, groups, group_count, step);
        }
    }
    if (end > lanes.steps_run) lanes.steps_run = end;
    return finished_after(lane_count, lanes.steps_run);
}

void finish(const lane_state& state, const pass_block& block) {
    const portable_lanes& lanes = lanes_in(state);
    for (int p = 0; p < lane_count; ++p) block.carries[p] = lanes.carry[p];
}

}  // namespace

lane_kernel portable_lane_kernel() { return {lane_count, start, run, finish}; }

}  // namespace calcola
