// The one-thread evaluation timed natively, beside the page's
// (page_evaluation.cpp): evaluation_timing REQUESTED REPETITIONS prints the
// median in milliseconds.

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench/web/evaluation_timing.hpp"

namespace {

double now_ms() {
    using clock = std::chrono::steady_clock;
    return std::chrono::duration<double, std::milli>(clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int requested = argc > 1 ? std::atoi(argv[1]) : 49999;
    const int repetitions = argc > 2 ? std::atoi(argv[2]) : 51;
    const double median = calcola::median_evaluation_ms(requested, repetitions, now_ms);
    if (median < 0) {
        std::fputs("the digit array differs between runs\n", stderr);
        return 1;
    }
    std::printf("%.3f\n", median);
    return 0;
}
