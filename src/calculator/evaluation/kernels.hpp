#pragma once

#include <cstddef>
#include <iterator>

#include "calculator/evaluation/lane_kernel.hpp"
#include "calculator/evaluation/processor_features.hpp"

namespace calcola {

// The instruction-set paths of the fast evaluation, one per kernel.
// `automatic` takes the widest kernel that the processor running the
// program has, except for the smallest requests (a few microseconds of
// work), where asking the processor would cost more than the wider kernel
// saves: those take the widest one that the build itself guarantees.
enum class SpigotPath { automatic, portable, sse2, avx2_fma, avx512, neon, vsx, z_vector, simd128 };

// Vectors in a block on x86, as many as leave the dividends and the
// constants room in the 64-bit x86's 16 registers (measured; AVX-512 has
// 32). The 32-bit x86 has 8, but its steps read the constants from memory
// as fast, and take the same counts (measured too).
inline constexpr int sse2_vectors = 16;
inline constexpr int avx2_vectors = 13;
inline constexpr int avx512_vectors = 12;

// One kernel: the wavefront's steps (wavefront_steps.hpp) over the lanes of
// one instruction set (its file, NAME_kernel.cpp).
struct KernelRow {
    SpigotPath path;
    const char* name;                    // as a benchmark names it (CALCOLA_BENCH_KERNEL)
    bool ProcessorFeatures::*available;  // what the processor must have
    int width;                           // pairs of passes (doubles) in one vector
    int vector_count;                    // vectors in a block
    // The lane steps a thread should have for the thread plan, in
    // proportion to the kernel's speed (fast_spigot.cpp).
    double steps_per_thread;

    constexpr int lane_count() const { return width * vector_count; }
    // Whether this build has the kernel.
    constexpr bool compiled() const { return compiled_features().*available; }
};

// Every kernel, widest first: the evaluation takes the first one that the
// build has and the processor runs (kernel_choice.hpp).
inline constexpr KernelRow kernel_table[] = {
    {SpigotPath::avx512, "avx512", &ProcessorFeatures::avx512, 8, avx512_vectors, 1'340'000.0},
    {SpigotPath::avx2_fma, "avx2", &ProcessorFeatures::avx2_fma, 4, avx2_vectors, 750'000.0},
    {SpigotPath::neon, "neon", &ProcessorFeatures::neon, 2, 20, 500'000.0},
    {SpigotPath::vsx, "vsx", &ProcessorFeatures::vsx, 2, 20, 500'000.0},
    {SpigotPath::z_vector, "zvector", &ProcessorFeatures::z_vector, 2, 20, 500'000.0},
    {SpigotPath::simd128, "simd128", &ProcessorFeatures::simd128, 2, 16, 500'000.0},
    {SpigotPath::sse2, "sse2", &ProcessorFeatures::sse2, 2, sse2_vectors, 250'000.0},
    {SpigotPath::portable, "portable", &ProcessorFeatures::portable, 1, 10, 250'000.0},
};

constexpr const KernelRow& kernel_row(SpigotPath path) {
    for (const KernelRow& row : kernel_table) {
        if (row.path == path) return row;
    }
    return kernel_table[std::size(kernel_table) - 1];
}

// The state of a block's lanes between two runs, each array vector after
// vector, `width` lanes to a vector.
template <int width, int lane_count>
struct WavefrontLanes {
    alignas(8 * width) double negated_divisor[lane_count];
    alignas(8 * width) double reciprocal[lane_count];
    alignas(8 * width) double pass[lane_count];      // the pass number of each lane, for the busy masks
    alignas(8 * width) double carry[lane_count];     // the remainder of lanes that are not busy
    alignas(8 * width) double dividend[lane_count];  // what each lane divides in the next step
    int steps_run;
};

// The kernel of one row, a LaneKernel. Its functions may be called only
// when the row is compiled and the processor has what it needs; each is
// compiled for its instruction set alone, so that the program still starts
// on processors without it.
template <SpigotPath path>
struct WavefrontKernel {
    static constexpr KernelRow row = kernel_row(path);
    static constexpr int lane_count = row.lane_count();
    using Lanes = WavefrontLanes<row.width, lane_count>;

    static void start(Lanes& lanes, const PassBlock& block);
    static int run(Lanes& lanes, const PassBlock& block, int readable);
    static void finish(const Lanes& lanes, const PassBlock& block);
};

static_assert(LaneKernel<WavefrontKernel<SpigotPath::portable>>);

using PortableKernel = WavefrontKernel<SpigotPath::portable>;

// Calls `visit.template operator()<Kernel>()` for the compiled kernel of
// `path` (the portable one for a path this build lacks), so that the
// evaluation's stages are instantiated for every kernel of the build and
// for no other.
template <std::size_t row = 0, typename Visit>
decltype(auto) visit_kernel(SpigotPath path, Visit&& visit) {
    if constexpr (row == std::size(kernel_table)) {
        return visit.template operator()<PortableKernel>();
    } else {
        if constexpr (kernel_table[row].compiled()) {
            if (kernel_table[row].path == path) return visit.template operator()<WavefrontKernel<kernel_table[row].path>>();
        }
        return visit_kernel<row + 1>(path, visit);
    }
}

}  // namespace calcola
