#pragma once

#include <cstdint>

#include "calculator/evaluation/kernels.hpp"

namespace calcola {

// The choice of kernel, from the table (kernels.hpp) alone: for a path,
// the first row that the build has and this processor runs, widest first
// for `automatic`, the path's own row otherwise (the portable one where the
// processor lacks it). Below `steps_for_wider_kernels` lane steps (requests
// up to about 700 decimals) `automatic` does not ask the processor: in a
// virtual machine the questions cost more (each CPUID instruction several
// microseconds) than the wider kernels save, so those requests take the
// widest kernel that the build guarantees.
//
// A benchmark's build of the program (compiled with
// CALCOLA_BENCH_KERNEL_CHOICE defined) caps `automatic` by the environment
// variable CALCOLA_BENCH_KERNEL: a kernel's name (the widest that may
// run), or "auto" for no cap. The installed program never reads it.
inline constexpr std::int64_t steps_for_wider_kernels = 20'000;

const KernelRow& choose_kernel(SpigotPath path, std::int64_t lane_steps);

// Whether this build has the kernel of `path` and this processor runs it
// (`automatic` always).
bool kernel_available(SpigotPath path);

// In a benchmark's build, when CALCOLA_BENCH_KERNEL is set: writes
// "calcola: kernel NAME" to standard error, NAME the kernel that the
// evaluation ran (or "straight" for the straight evaluation), unless the
// evaluation before it named the same. Elsewhere nothing.
void report_kernel_for_benchmark(const char* name);

}  // namespace calcola
