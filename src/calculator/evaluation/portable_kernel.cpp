// Exact quotient without a rounding instruction. With c = 1/d rounded to
// nearest and the offset h = 0.5 − d/2 (exact, as d is whole),
//     u = (n + h)·c        then  q = (u + 1.5·2^52) − 1.5·2^52.
// n + h is exact: a whole number for odd d, a half-integer for even d,
// below 2^51 either way. Writing n = q·d + r with 0 <= r < d and q < 10^7,
// the exact value (n + h)/d = q − 1/2 + (r + 1/2)/d lies within
// 1/2 − 1/(2d) of q, so q is its nearest whole number with a margin of
// 1/(2d) > 2.7·10^−9 (d <= max_kernel_divisor < 1.83·10^8). The computed u
// differs from it by at most |u|·2^−53 for c and half an ulp of u for the
// product, together below 2.1·10^−9 for |u| < 10^7: u still rounds to q,
// never to a tie. Adding 1.5·2^52 rounds to a whole number (the spacing of
// doubles there is 1) and subtracting it again is exact, giving q; a zero
// quotient comes out as +0, as the straight floor gives it. Fusing the
// product with the addition only removes a rounding, which keeps the
// argument; the arithmetic must not be reassociated (no fast-math), and
// every operation must be rounded to a double (FLT_EVAL_METHOD == 0, which
// the evaluation's entry checks).

#include "calculator/evaluation/portable_kernel.hpp"

#include "calculator/evaluation/digit_groups.hpp"
#include "calculator/evaluation/exact_domain.hpp"

namespace calcola {
namespace {

constexpr int lane_count = PortableKernel::lane_count;
constexpr double rounding_shift = 6755399441055744.0;  // 1.5·2^52
using Lanes = PortableKernel::Lanes;

static_assert(max_kernel_divisor < 1.83e8, "the quotient argument above");

// Lane p takes its pending group: one step of its pair.
inline void divide_in_lane(Lanes& lanes, int p) {
    const double dividend = lanes.carry[p] * fixed::group_base + lanes.pending[p];
    const double estimate = (dividend + lanes.offset[p]) * lanes.reciprocal[p];
    const double quotient = (estimate + rounding_shift) - rounding_shift;
    lanes.carry[p] = dividend - quotient * lanes.divisor[p];
    lanes.pending[p + 1] = quotient;
}

// One step of the wavefront: lane p works on streamed group `step − p` when
// that is a group. Lanes go from the last to the first so that each hands
// its quotient on only after the next lane has taken the previous one; then
// the first lane gets the group for its next step.
template <bool all_lanes_busy>
inline void advance(Lanes& lanes, double* groups, int streamed_groups, int step) {
    for (int p = lane_count - 1; p >= 0; --p) {
        if (all_lanes_busy || (p <= step && step - p < streamed_groups)) divide_in_lane(lanes, p);
    }
    const int finished = step - (lane_count - 1);
    if (all_lanes_busy || (finished >= 0 && finished < streamed_groups)) groups[finished] = lanes.pending[lane_count];
    lanes.pending[0] = all_lanes_busy || step + 1 < streamed_groups ? groups[step + 1] : 0.0;
}

}  // namespace

void PortableKernel::start(Lanes& lanes, const PassBlock& block) {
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

int PortableKernel::run(Lanes& lanes, const PassBlock& block, int readable) {
    double* const groups = block.digits + 2;
    const int streamed_groups = block.group_count - 1;
    const int end = steps_allowed(lane_count, streamed_groups, readable);
    if (lanes.steps_run == 0 && end > 0) lanes.pending[0] = groups[0];
    for (const StepStretch& stretch : step_stretches(lane_count, streamed_groups, lanes.steps_run, end)) {
        for (int step = stretch.begin; step < stretch.end; ++step) {
            if (stretch.all_lanes_busy) {
                advance<true>(lanes, groups, streamed_groups, step);
            } else {
                advance<false>(lanes, groups, streamed_groups, step);
            }
        }
    }
    if (end > lanes.steps_run) lanes.steps_run = end;
    return finished_after(lane_count, lanes.steps_run);
}

void PortableKernel::finish(const Lanes& lanes, const PassBlock& block) {
    for (int p = 0; p < lane_count; ++p) block.carries[p] = lanes.carry[p];
}

}  // namespace calcola
