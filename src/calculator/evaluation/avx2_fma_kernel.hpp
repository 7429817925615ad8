#pragma once

#include "calculator/evaluation/lane_kernel.hpp"

namespace calcola {

// Whether this processor has AVX2 and FMA, which Avx2FmaKernel needs.
bool avx2_fma_available();

// Four pairs of passes in each 256-bit vector, `vector_count` vectors: as
// many as leave the dividends and the constants room in the 16 registers,
// so that each vector's chain of dependent steps overlaps the others'. Its functions
// may be called only when avx2_fma_available() holds; they are compiled for
// those instructions one by one, so the program still starts on processors
// without them.
struct Avx2FmaKernel {
    static constexpr int vector_count = 13;
    static constexpr int lane_count = 4 * vector_count;

    // The state of each vector, four lanes after the other.
    struct Lanes {
        alignas(32) double divisor[lane_count];
        alignas(32) double reciprocal[lane_count];
        alignas(32) double pass[lane_count];      // the pass number of each lane, for the busy masks
        alignas(32) double carry[lane_count];     // the remainder of lanes that are not busy
        alignas(32) double dividend[lane_count];  // what each lane divides in the next step
        int steps_run;
    };

    static void start(Lanes& lanes, const PassBlock& block);
    static int run(Lanes& lanes, const PassBlock& block, int readable);
    static void finish(const Lanes& lanes, const PassBlock& block);
};

static_assert(LaneKernel<Avx2FmaKernel>);

}  // namespace calcola
