#pragma once

#include <span>

namespace calcola {

// The instruction-set paths of the fast evaluation. `automatic` takes the
// widest one that the processor running the program supports.
enum class SpigotPath { automatic, portable, avx2_fma };

// Whether this processor can run `path` (`automatic` and `portable` always).
bool spigot_path_supported(SpigotPath path);

// The calculator's evaluation: same contract and bit-identical result as
// evaluate_e_straight, with the widest path and the evaluation's own choice
// of threads.
void evaluate_e(std::span<double> digits, int term_count, int group_count);

// The same with a chosen thread count and path, for tests and benchmarks.
// thread_count 0 chooses by the size of the request and the cores this
// process may run on (its CPU affinity); 1 means no threads. A path that
// this processor lacks falls back to the portable one.
//
// The passes run as a skewed wavefront: blocks of consecutive passes stream
// along the array one behind the other, each pass dividing with a
// reciprocal instead of a division, and runs of blocks (stages) are shared
// out among the threads, each stage following the one before it. Every
// element still undergoes the same operations in the same order as in the
// straight evaluation, so neither the path nor the number of threads
// changes a single bit of the result. Nothing is allocated once the passes
// have started; with threads, the threads and their progress counters are
// created before the first pass. Term counts beyond the exactness domain
// (exact_domain.hpp) are left to the straight evaluation.
void evaluate_e_fast(std::span<double> digits, int term_count, int group_count, unsigned thread_count,
                     SpigotPath path);

// The number of threads that evaluate_e_fast uses for these sizes when asked
// for `thread_count` (0: its own choice): never more than the cores, never
// more than there are blocks of passes to share, 1 for small requests.
unsigned spigot_thread_count(int term_count, int group_count, unsigned thread_count);

}  // namespace calcola
