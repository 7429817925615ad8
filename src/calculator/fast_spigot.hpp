#pragma once

#include <span>

namespace calcola {

// The instruction-set paths of the fast evaluation. `automatic` takes the
// widest one that the processor running the program supports.
enum class spigot_path { automatic, portable, avx2_fma };

// Whether this processor can run `path` (`automatic` and `portable` always).
bool spigot_path_supported(spigot_path path);

// Same contract and bit-identical result as evaluate_e_straight. thread_count 0 chooses
// by the size of the request and the cores (std::thread::hardware_concurrency); 1 means no threads.
//
// The passes run as a skewed wavefront: blocks of consecutive passes stream
// along the array one behind the other, each pass dividing with a
// reciprocal instead of a division, and runs of blocks (stages) are shared
// out among the threads, each stage following the one before it. Every
// element still undergoes the same operations in the same order as in the
// straight evaluation, so neither the path nor the number of threads
// changes a single bit of the result. Nothing is allocated once the passes
// have started; with threads, the threads and their progress counters are
// created before the first pass.
void evaluate_e_fast(std::span<double> digits, int term_count, int group_count,
                     unsigned thread_count = 0);

// The same with a chosen path, for tests and benchmarks; a path that this
// processor lacks falls back to the portable one.
void evaluate_e_fast(std::span<double> digits, int term_count, int group_count,
                     unsigned thread_count, spigot_path path);

// The number of threads that evaluate_e_fast uses for these sizes when asked
// for `thread_count` (0: its own choice): never more than the cores, never
// more than there are blocks of passes to share, 1 for small requests.
unsigned spigot_thread_count(int term_count, int group_count, unsigned thread_count);

}  // namespace calcola
