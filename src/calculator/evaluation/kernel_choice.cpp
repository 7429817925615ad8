#include "calculator/evaluation/kernel_choice.hpp"

#if defined(CALCOLA_BENCH_KERNEL_CHOICE)
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#endif

namespace calcola {
namespace {

bool runs(const KernelRow& row, const ProcessorFeatures& features) { return row.compiled() && features.*row.available; }

#if defined(CALCOLA_BENCH_KERNEL_CHOICE)

const char* benchmark_cap() { return std::getenv("CALCOLA_BENCH_KERNEL"); }

// The rows from the one named on: the cap lets none wider run.
bool allowed_by_cap(const KernelRow& row) {
    const char* cap = benchmark_cap();
    if (cap == nullptr || std::strcmp(cap, "auto") == 0) return true;
    for (const KernelRow& wider : kernel_table) {
        if (std::strcmp(wider.name, cap) == 0) return true;
        if (&wider == &row) return false;
    }
    return true;  // a name not in the table caps nothing
}

#else

bool allowed_by_cap(const KernelRow&) { return true; }

#endif

}  // namespace

const KernelRow& choose_kernel(SpigotPath path, std::int64_t lane_steps) {
    if (path != SpigotPath::automatic) {
        const KernelRow& row = kernel_row(path);
        return runs(row, processor_features()) ? row : kernel_row(SpigotPath::portable);
    }
    static constexpr ProcessorFeatures guaranteed = build_features();
    const ProcessorFeatures& features = lane_steps >= steps_for_wider_kernels ? processor_features() : guaranteed;
    for (const KernelRow& row : kernel_table) {
        if (runs(row, features) && allowed_by_cap(row)) return row;
    }
    return kernel_row(SpigotPath::portable);
}

bool kernel_available(SpigotPath path) {
    return path == SpigotPath::automatic || runs(kernel_row(path), processor_features());
}

void report_kernel_for_benchmark([[maybe_unused]] const char* name) {
#if defined(CALCOLA_BENCH_KERNEL_CHOICE)
    // Once for each change of kernel, so that a benchmark that evaluates
    // again and again does not time a write each time.
    static std::atomic<const char*> reported{nullptr};
    if (benchmark_cap() != nullptr && reported.exchange(name) != name) std::fprintf(stderr, "calcola: kernel %s\n", name);
#endif
}

}  // namespace calcola
