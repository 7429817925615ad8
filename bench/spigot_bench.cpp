// The straight and the fast evaluation of e side by side for the requests
// 100, 2500, 10000 and 49999. Each iteration prepares the digit array as
// the calculator does and evaluates e in it. The counters give the sizes,
// the threads that the fast evaluation chose and the inner steps per second.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "calculator/evaluation/fast_spigot.hpp"
#include "calculator/evaluation/straight_spigot.hpp"
#include "parallel/thread_pool.hpp"
#include "posix/threads/core_counts.hpp"
#include "posix/threads/core_placement.hpp"

namespace calcola {
namespace {

// The cores of the machine the benchmarks run on, as the program sees them
// with nothing typed (no first reading), and the program's workers.
CoreWatch watch;
const ProcessorCores this_machine = watch.look();
CorePlacement placement(watch);
ThreadPool workers(placement);

// Term count K and group count M of each request, as the calculator sizes it.
struct Request {
    int decimals;
    int term_count;
    int group_count;
};

constexpr Request requests[] = {
    {100, 74, 17},
    {2500, 980, 360},
    {10000, 3251, 1431},
    {49999, 13526, 7145},
};

const Request& request_of(const benchmark::State& state) { return requests[static_cast<std::size_t>(state.range(0))]; }

void prepare(std::vector<double>& digits) {
    std::fill(digits.begin(), digits.end(), 0.0);
    digits[1] = 1.0;
}

template <typename Evaluate>
void run(benchmark::State& state, unsigned threads, Evaluate evaluate) {
    const Request& r = request_of(state);
    std::vector<double> digits(static_cast<std::size_t>(r.group_count) + 2);
    for (auto _ : state) {
        prepare(digits);
        evaluate(digits, r);
        benchmark::DoNotOptimize(digits.data());
        benchmark::ClobberMemory();
    }
    const double steps = static_cast<double>(std::int64_t{r.term_count} * r.group_count);
    state.SetLabel("N=" + std::to_string(r.decimals));
    state.counters["threads_used"] = threads;
    state.counters["steps/s"] = benchmark::Counter(steps, benchmark::Counter::kIsIterationInvariantRate);
}

void straight(benchmark::State& state) {
    run(state, 1, [](std::vector<double>& digits, const Request& r) {
        evaluate_e_straight(digits, r.term_count, r.group_count);
    });
}

// As the calculator calls it: the widest instruction set, its own thread
// count, the workers made ready just before and released after, so that
// every evaluation starts its threads anew as the program does.
void fast(benchmark::State& state) {
    const Request& r = request_of(state);
    run(state, spigot_thread_count(r.term_count, r.group_count, 0, this_machine),
        [](std::vector<double>& digits, const Request& req) {
            prepare_evaluation(req.term_count, req.group_count, this_machine, workers);
            evaluate_e(digits, req.term_count, req.group_count, this_machine, workers).finish();
        });
}

// The same with workers that stay ready from one evaluation to the next:
// the evaluation without the start of its threads.
void fast_warm(benchmark::State& state) {
    const Request& r = request_of(state);
    run(state, spigot_thread_count(r.term_count, r.group_count, 0, this_machine),
        [](std::vector<double>& digits, const Request& req) {
            evaluate_e_fast(digits, req.term_count, req.group_count, 0, SpigotPath::automatic, this_machine, workers);
        });
}

void fast_one_thread(benchmark::State& state) {
    run(state, 1, [](std::vector<double>& digits, const Request& r) {
        evaluate_e_fast(digits, r.term_count, r.group_count, 1, SpigotPath::automatic, this_machine, workers);
    });
}

void fast_avx2_one_thread(benchmark::State& state) {
    run(state, 1, [](std::vector<double>& digits, const Request& r) {
        evaluate_e_fast(digits, r.term_count, r.group_count, 1, SpigotPath::avx2_fma, this_machine, workers);
    });
}

void fast_portable(benchmark::State& state) {
    const Request& r = request_of(state);
    run(state, spigot_thread_count(r.term_count, r.group_count, 0, this_machine),
        [](std::vector<double>& digits, const Request& req) {
            evaluate_e_fast(digits, req.term_count, req.group_count, 0, SpigotPath::portable, this_machine, workers);
        });
}

// The largest request on a chosen number of threads, from 1 to the cores:
// where the automatic count should lie.
void fast_on_threads(benchmark::State& state) {
    const Request& r = requests[std::size(requests) - 1];
    const unsigned threads = static_cast<unsigned>(state.range(0));
    std::vector<double> digits(static_cast<std::size_t>(r.group_count) + 2);
    for (auto _ : state) {
        prepare(digits);
        evaluate_e_fast(digits, r.term_count, r.group_count, threads, SpigotPath::automatic, this_machine, workers);
        benchmark::DoNotOptimize(digits.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel("N=" + std::to_string(r.decimals));
    state.counters["threads_used"] = spigot_thread_count(r.term_count, r.group_count, threads, this_machine);
}

void each_thread_count(benchmark::internal::Benchmark* bench) {
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    bench->DenseRange(1, cores)->Unit(benchmark::kMillisecond);
}

void each_request(benchmark::internal::Benchmark* bench) {
    bench->DenseRange(0, static_cast<int>(std::size(requests)) - 1)->Unit(benchmark::kMillisecond);
}

BENCHMARK(straight)->Apply(each_request);
BENCHMARK(fast)->Apply(each_request)->UseRealTime();
BENCHMARK(fast_warm)->Apply(each_request)->UseRealTime();
BENCHMARK(fast_one_thread)->Apply(each_request);
BENCHMARK(fast_avx2_one_thread)->Apply(each_request);
BENCHMARK(fast_portable)->Apply(each_request)->UseRealTime();
BENCHMARK(fast_on_threads)->Apply(each_thread_count)->UseRealTime();

}  // namespace
}  // namespace calcola
