#pragma once

#include "calculator/evaluation/lane_kernel.hpp"

namespace calcola {

// Plain double arithmetic that any processor runs, on 16 lanes.
struct PortableKernel {
    static constexpr int lane_count = 16;

    struct Lanes {
        double divisor[lane_count];
        double reciprocal[lane_count];
        double offset[lane_count];
        double carry[lane_count];
        // pending[p] is the group waiting for lane p; pending[lane_count] is
        // the group that the last lane has just finished.
        double pending[lane_count + 1];
        int steps_run;
    };

    static void start(Lanes& lanes, const PassBlock& block);
    static int run(Lanes& lanes, const PassBlock& block, int readable);
    static void finish(const Lanes& lanes, const PassBlock& block);
};

static_assert(LaneKernel<PortableKernel>);

}  // namespace calcola
