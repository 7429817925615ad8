#include "calculator/evaluation/fast_spigot.hpp"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "calculator/evaluation/avx2_fma_kernel.hpp"
#include "calculator/evaluation/exact_domain.hpp"
#include "calculator/evaluation/portable_kernel.hpp"
#include "calculator/evaluation/stage_gate.hpp"
#include "calculator/evaluation/straight_spigot.hpp"
#include "calculator/fixed_values.hpp"

namespace calcola {
namespace {

// The automatic thread count. The vector lanes take about 0.2 ns per inner
// step (one pair of passes over one group) on one core, and starting a thread costs about as much as 400,000 of
// them, so T threads take about steps·(1/T + T/400,000) step times, least
// at T = sqrt(steps/400,000). Below 2,000,000 steps (about 0.4 ms alone)
// threads do not pay.
constexpr std::int64_t steps_for_threads = 2'000'000;
constexpr double steps_per_thread_start = 400'000.0;

// A stage runs this many blocks at most, interleaved along the array.
constexpr int max_blocks_per_stage = 16;
// With threads, stages are made small enough that each worker gets about
// this many, so that the workers finish close together.
constexpr int stages_per_worker = 4;
// A stage lets its first block read this many more groups per round; the
// other blocks follow as far as the block before them has come. Near the end
// of the array the rounds get shorter: the stage after this one can finish
// only after this one has, so each stage's tail adds to the whole run.
constexpr int groups_per_round = 256;
constexpr int groups_per_final_round = 32;
constexpr int final_stretch = 1024;
// Doubles in a cache line: a stage stays this far behind the one before it
// while that one is still writing, so their cores do not take turns at a line.
constexpr int sharing_margin = 8;

// The shares of the work: blocks of lane_count consecutive passes, runs of
// blocks_per_stage blocks as stages.
struct SpigotPlan {
    double* digits;
    int term_count;
    int group_count;
    int block_count;
    int blocks_per_stage;
    int stage_count;
};

// The passes K, K − 1, ... 1 in pairs (k, k − 1) from the top; for an odd K
// the last pass, k = 1, is left over.
int pair_count_of(int term_count) { return term_count / 2; }

int block_count_for(int term_count, int lane_count) {
    const int pairs = pair_count_of(term_count);
    return pairs <= 0 ? 0 : (pairs + lane_count - 1) / lane_count;
}

// The cores this process may run on: a restricted CPU set (taskset, a
// container) counts, not only the machine's. Asking the system costs a file
// read; the answer is kept.
unsigned core_count() {
    static const unsigned cores = [] {
        cpu_set_t allowed;
        if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
            return static_cast<unsigned>(std::max(1, CPU_COUNT(&allowed)));
        }
        return std::max(1u, std::thread::hardware_concurrency());
    }();
    return cores;
}

unsigned thread_count_for(int term_count, int group_count, unsigned requested, int block_count) {
    if (term_count <= 0 || group_count <= 0 || requested == 1) return 1;
    unsigned wanted = requested;
    if (wanted == 0) {
        const std::int64_t steps = std::int64_t{term_count} * group_count;
        wanted = steps < steps_for_threads
                     ? 1
                     : static_cast<unsigned>(std::sqrt(static_cast<double>(steps) / steps_per_thread_start));
    }
    const unsigned blocks = static_cast<unsigned>(std::max(block_count, 1));
    return std::max(1u, std::min({wanted, core_count(), blocks}));
}

SpigotPlan plan_for(std::span<double> digits, int term_count, int group_count, int lane_count,
                    unsigned thread_count) {
    SpigotPlan plan{digits.data(), term_count, group_count, 0, 0, 0};
    plan.block_count = block_count_for(term_count, lane_count);
    const int per_stage = thread_count == 1
                              ? max_blocks_per_stage
                              : plan.block_count / static_cast<int>(thread_count * stages_per_worker);
    plan.blocks_per_stage = std::clamp(per_stage, 1, max_blocks_per_stage);
    plan.stage_count = (plan.block_count + plan.blocks_per_stage - 1) / plan.blocks_per_stage;
    return plan;
}

// One block's pairs: pair i of the evaluation takes the passes k = K − 2i
// and k − 1, and its lane the divisor k·(k − 1); block b has the pairs
// b·L .. b·L + L − 1 (L lanes). Lanes past the last pair get the divisor 1
// and stay idle.
struct BlockTables {
    int pair_count;
    double larger_divisors[max_pass_lanes];  // k of each pair
    double divisors[max_pass_lanes];         // k·(k − 1)
    double carries[max_pass_lanes];
};

void fill_tables(const SpigotPlan& plan, int lane_count, int block, BlockTables& tables) {
    const int first_pair = block * lane_count;
    tables.pair_count = std::min(lane_count, pair_count_of(plan.term_count) - first_pair);
    for (int p = 0; p < lane_count; ++p) {
        const double k = plan.term_count - 2 * (first_pair + p);
        tables.larger_divisors[p] = p < tables.pair_count ? k : 1.0;
        tables.divisors[p] = p < tables.pair_count ? k * (k - 1) : 1.0;
        tables.carries[p] = 0.0;
    }
}

// Element 1 for each pair of the block, in pair order: k added, the division
// by k·(k − 1) without an incoming remainder, then 1 added (nothing else
// touches element 1 in between). Leaves each pair's remainder in the carries.
void divide_integer_part(double* digits, BlockTables& tables) {
    double integer_part = digits[1];
    for (int p = 0; p < tables.pair_count; ++p) {
        const double dividend = integer_part + tables.larger_divisors[p];
        const double quotient = std::floor(dividend / tables.divisors[p]);
        tables.carries[p] = dividend - quotient * tables.divisors[p];
        integer_part = quotient + 1.0;
    }
    digits[1] = integer_part;
}

// The sink receives the remainders of both passes of each pair times 10^7,
// in pass order, as in the straight evaluation: R mod k from the pass for k,
// then floor(R/k) from the pass for k − 1, R being the pair's remainder.
void add_to_sink(double* sink, const BlockTables& tables) {
    double value = *sink;
    for (int p = 0; p < tables.pair_count; ++p) {
        const double k = tables.larger_divisors[p];
        const double second = std::floor(tables.carries[p] / k);
        const double first = tables.carries[p] - second * k;
        value = first * fixed::group_base + value;
        value = second * fixed::group_base + value;
    }
    *sink = value;
}

// The blocks of a stage stream the groups in rounds: the first block takes
// what the upstream stage has finished, every later block what the block
// before it has finished.
template <LaneKernel Kernel>
void stream_stage(const SpigotPlan& plan, BlockTables* tables, int block_count, StageGate& gate) {
    const int m = plan.group_count;
    typename Kernel::Lanes lanes[max_blocks_per_stage];
    PassBlock blocks[max_blocks_per_stage];
    for (int b = 0; b < block_count; ++b) {
        blocks[b] = {plan.digits, m, tables[b].divisors, tables[b].carries};
        Kernel::start(lanes[b], blocks[b]);
    }
    int target = 1;
    for (int finished = 1; finished < m;) {
        const int previous_target = target;
        const int round = m - target > final_stretch ? groups_per_round : groups_per_final_round;
        target = std::min(target + round, m);
        gate.wait_until_finished(target < m ? std::min(target + sharing_margin, m) : m);
        // The new groups come from another core: fetch their lines together.
        for (int i = previous_target + 1; i <= target; i += sharing_margin) __builtin_prefetch(plan.digits + i, 1);
        finished = target;
        for (int b = 0; b < block_count; ++b) finished = Kernel::run(lanes[b], blocks[b], finished);
        gate.publish_finished(finished);
    }
    for (int b = 0; b < block_count; ++b) Kernel::finish(lanes[b], blocks[b]);
}

template <LaneKernel Kernel>
void run_stage(const SpigotPlan& plan, int stage, StageGate& gate) {
    const int first_block = stage * plan.blocks_per_stage;
    const int block_count = std::min(plan.blocks_per_stage, plan.block_count - first_block);
    BlockTables tables[max_blocks_per_stage];
    for (int b = 0; b < block_count; ++b) fill_tables(plan, Kernel::lane_count, first_block + b, tables[b]);
    const int m = plan.group_count;

    gate.wait_until_finished(1);
    for (int b = 0; b < block_count; ++b) divide_integer_part(plan.digits, tables[b]);
    gate.publish_finished(1);
    if (m >= 2) stream_stage<Kernel>(plan, tables, block_count, gate);
    gate.wait_until_finished(m + 1);
    for (int b = 0; b < block_count; ++b) add_to_sink(plan.digits + m + 1, tables[b]);
    gate.publish_finished(m + 1);
}

template <LaneKernel Kernel>
void run_stages_alone(const SpigotPlan& plan) {
    StageGate no_neighbours;
    for (int stage = 0; stage < plan.stage_count; ++stage) run_stage<Kernel>(plan, stage, no_neighbours);
}

// The stages in flight on several threads: each worker claims the next
// stage as soon as it is free, so a thread that starts late or is held up
// only takes fewer stages. Stage s waits for stage s − 1, which was claimed
// before it and is being run; each stage has its own progress counter.
struct StageBoard {
    std::atomic<int> next_stage{0};
    std::vector<StageProgress> progress;
};

template <LaneKernel Kernel>
void run_worker(const SpigotPlan& plan, StageBoard& board) {
    for (;;) {
        const int stage = board.next_stage.fetch_add(1, std::memory_order_relaxed);
        if (stage >= plan.stage_count) return;
        const StageProgress* upstream = stage == 0 ? nullptr : &board.progress[stage - 1];
        StageGate gate(upstream, &board.progress[stage]);
        run_stage<Kernel>(plan, stage, gate);
    }
}

enum class StartSignal : int { wait, go, cancel };

// The threads and the counters are all in place before the first pass:
// the helpers wait for the signal. Should the counters or a thread not be
// had, the calling thread does all the work alone.
template <LaneKernel Kernel>
void run_stages_in_threads(const SpigotPlan& plan, unsigned thread_count) {
    StageBoard board;
    std::atomic<StartSignal> signal{StartSignal::wait};
    std::vector<std::thread> helpers;
    const auto helper = [&] {
        signal.wait(StartSignal::wait, std::memory_order_acquire);
        if (signal.load(std::memory_order_acquire) == StartSignal::go) run_worker<Kernel>(plan, board);
    };
    bool all_started = true;
    try {
        board.progress = std::vector<StageProgress>(static_cast<std::size_t>(plan.stage_count));
        helpers.reserve(thread_count - 1);
        for (unsigned worker = 1; worker < thread_count; ++worker) helpers.emplace_back(helper);
    } catch (...) {
        all_started = false;
    }
    signal.store(all_started ? StartSignal::go : StartSignal::cancel, std::memory_order_release);
    signal.notify_all();
    if (all_started) run_worker<Kernel>(plan, board);
    for (std::thread& thread : helpers) thread.join();
    if (!all_started) run_stages_alone<Kernel>(plan);
}

template <LaneKernel Kernel>
void evaluate_with(std::span<double> digits, int term_count, int group_count, unsigned thread_count) {
    const unsigned threads = thread_count_for(term_count, group_count, thread_count,
                                              block_count_for(term_count, Kernel::lane_count));
    const SpigotPlan plan = plan_for(digits, term_count, group_count, Kernel::lane_count, threads);
    if (threads == 1) {
        run_stages_alone<Kernel>(plan);
    } else {
        run_stages_in_threads<Kernel>(plan, threads);
    }
    if (term_count % 2 == 1) digits[1] = digits[1] + 1.0;  // the lone pass k = 1
}

bool vector_path_for(SpigotPath path) { return path != SpigotPath::portable && avx2_fma_available(); }

}  // namespace

bool spigot_path_supported(SpigotPath path) { return path != SpigotPath::avx2_fma || avx2_fma_available(); }

unsigned spigot_thread_count(int term_count, int group_count, unsigned thread_count) {
    const int lane_count = vector_path_for(SpigotPath::automatic) ? Avx2FmaKernel::lane_count
                                                                  : PortableKernel::lane_count;
    return thread_count_for(term_count, group_count, thread_count, block_count_for(term_count, lane_count));
}

void evaluate_e(std::span<double> digits, int term_count, int group_count) {
    evaluate_e_fast(digits, term_count, group_count, 0, SpigotPath::automatic);
}

void evaluate_e_fast(std::span<double> digits, int term_count, int group_count, unsigned thread_count,
                     SpigotPath path) {
    // Without groups a pass only adds 1 to element 1: nothing to speed up.
    // Outside the exactness domain the reference is the answer.
    const bool vector_path = vector_path_for(path);
    if (term_count <= 0 || group_count <= 0 || !within_exact_domain(term_count) ||
        (!vector_path && !doubles_rounded_as_doubles)) {
        evaluate_e_straight(digits, term_count, group_count);
    } else if (vector_path) {
        evaluate_with<Avx2FmaKernel>(digits, term_count, group_count, thread_count);
    } else {
        evaluate_with<PortableKernel>(digits, term_count, group_count, thread_count);
    }
}

}  // namespace calcola
