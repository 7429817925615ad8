#pragma once

#include "calculator/evaluation/lane_kernel.hpp"

namespace calcola {

// Whether this processor (and the system, which must keep the 512-bit
// registers) has AVX-512F, which Avx512Kernel needs.
bool avx512_available();

// The AVX2 kernel's lanes and steps (avx2_fma_kernel.hpp) in 512-bit
// vectors: eight pairs of passes in each, `vector_count` vectors. Its
// functions may be called only when avx512_available() holds; they are
// compiled for those instructions one by one, so the program still starts
// on processors without them.
struct Avx512Kernel {
    static constexpr int vector_count = 12;
    static constexpr int lane_count = 8 * vector_count;

    // The state of each vector, eight lanes after the other.
    struct Lanes {
        alignas(64) double divisor[lane_count];
        alignas(64) double reciprocal[lane_count];
        alignas(64) double pass[lane_count];      // the pass number of each lane, for the busy masks
        alignas(64) double carry[lane_count];     // the remainder of lanes that are not busy
        alignas(64) double dividend[lane_count];  // what each lane divides in the next step
        int steps_run;
    };

    static void start(Lanes& lanes, const PassBlock& block);
    static int run(Lanes& lanes, const PassBlock& block, int readable);
    static void finish(const Lanes& lanes, const PassBlock& block);
};

static_assert(LaneKernel<Avx512Kernel>);

}  // namespace calcola
