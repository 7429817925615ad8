// The one-thread evaluation timed in the page (evaluation.html): the
// module exports calcola_bench_evaluation(requested, repetitions), the
// median in milliseconds by the browser's performance.now().

#include "bench/web/evaluation_timing.hpp"

extern "C" __attribute__((import_module("calcola_bench"), import_name("now"))) double calcola_bench_now();

extern "C" __attribute__((export_name("calcola_bench_evaluation"))) double calcola_bench_evaluation(int requested,
                                                                                                    int repetitions) {
    return calcola::median_evaluation_ms(requested, repetitions, calcola_bench_now);
}

// calcola_check_evaluation(requested): 1 when the page's evaluation leaves
// the digit array bit for bit as the straight evaluation does.
extern "C" __attribute__((export_name("calcola_check_evaluation"))) int calcola_check_evaluation(double requested) {
    return calcola::fast_evaluation_exact(requested) ? 1 : 0;
}
