#pragma once

#include "calculator/evaluation/lane_kernel.hpp"

namespace calcola {

// Whether this build has WebAssembly's 128-bit vectors, which
// Simd128Kernel needs: a property of the module, fixed when it is built
// (-msimd128), since a WebAssembly engine either runs all of its
// instructions or refuses the whole module.
bool simd128_available();

// Two pairs of passes in each 128-bit vector, `vector_count` vectors, for
// the web page. Its functions may be called only when simd128_available()
// holds.
struct Simd128Kernel {
    static constexpr int vector_count = 20;
    static constexpr int lane_count = 2 * vector_count;

    // The state of each vector, two lanes after the other.
    struct Lanes {
        alignas(16) double divisor[lane_count];
        alignas(16) double reciprocal[lane_count];
        alignas(16) double pass[lane_count];      // the pass number of each lane, for the busy masks
        alignas(16) double carry[lane_count];     // the remainder of lanes that are not busy
        alignas(16) double dividend[lane_count];  // what each lane divides in the next step
        int steps_run;
    };

    static void start(Lanes& lanes, const PassBlock& block);
    static int run(Lanes& lanes, const PassBlock& block, int readable);
    static void finish(const Lanes& lanes, const PassBlock& block);
};

static_assert(LaneKernel<Simd128Kernel>);

}  // namespace calcola
