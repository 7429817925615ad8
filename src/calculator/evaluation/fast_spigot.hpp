#pragma once

#include <span>

#include "console/processor_cores.hpp"

namespace calcola {

// The instruction-set paths of the fast evaluation. `automatic` takes the
// widest one that the processor running the program supports; `simd128` is
// WebAssembly's, in the web page's build only.
enum class SpigotPath { automatic, portable, avx2_fma, simd128 };

// Whether this processor can run `path` (`automatic` and `portable` always).
bool spigot_path_supported(SpigotPath path);

// The calculator's evaluation: same contract and bit-identical result as
// evaluate_e_straight, with the widest path and the evaluation's own choice
// of threads on these cores.
void evaluate_e(std::span<double> digits, int term_count, int group_count, ProcessorCores cores);

// The same with a chosen thread count and path, for tests and benchmarks.
// thread_count 0 chooses by the size of the request and the idle cores;
// never more threads than the allowed cores; 1 means no threads. A path that this processor lacks falls back to the
// portable one.
//
// Each two passes k and k − 1 run as one division by k·(k − 1), and the
// pairs run as a skewed wavefront: blocks of consecutive pairs stream along
// the array one behind the other, each dividing with a reciprocal instead of
// a division, and runs of blocks (stages) are shared out among the threads,
// each stage following the one before it. Every element ends with the value
// the straight evaluation gives it, so neither the path nor the number of
// threads changes a single bit of the result. Nothing is allocated once the
// passes have started; with threads, the progress counters are in place
// before the first pass, and a thread that cannot be created leaves its
// share to the others. Term counts beyond the exactness domain
// (exact_domain.hpp) are left to the straight evaluation.
void evaluate_e_fast(std::span<double> digits, int term_count, int group_count, unsigned thread_count, SpigotPath path,
                     ProcessorCores cores);

// The number of threads that evaluate_e_fast uses for these sizes when asked
// for `thread_count` (0: its own choice): never more than the cores, never
// more than there are blocks of pairs to share, 1 for small requests. The
// evaluation runs on fewer when some of them cannot be created.
unsigned spigot_thread_count(int term_count, int group_count, unsigned thread_count, ProcessorCores cores);

}  // namespace calcola
