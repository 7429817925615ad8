#include "calculator/fast_spigot.hpp"

#include "calculator/pass_progress.hpp"
#include "calculator/spigot.hpp"
#include "calculator/spigot_lanes.hpp"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

namespace calcola {
namespace {

// The automatic thread count. The vector lanes take about 0.2 ns per inner
// step on one core, and starting a thread costs about as much as 400,000 of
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

struct spigot_plan {
    double* digits;
    int term_count;
    int group_count;
    lane_kernel kernel;
    int block_count;
    int blocks_per_stage;
    int stage_count;
};

// A path that the processor lacks falls back to the portable one.
lane_kernel kernel_for(spigot_path path) {
    const bool vector_path = path != spigot_path::portable && avx2_fma_available();
    return vector_path ? avx2_fma_lane_kernel() : portable_lane_kernel();
}

int block_count_for(int term_count, int lane_count) {
    return term_count <= 0 ? 0 : (term_count + lane_count - 1) / lane_count;
}

// Asking the system costs a file read; the answer is kept.
// The cores this process may run on: a restricted CPU set (taskset, a
// container) counts, not only the machine's.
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

spigot_plan plan_for(std::span<double> digits, int term_count, int group_count,
                     const lane_kernel& kernel, unsigned thread_count) {
    spigot_plan plan{digits.data(), term_count, group_count, kernel, 0, 0, 0};
    plan.block_count = block_count_for(term_count, kernel.lane_count);
    const int per_stage = thread_count == 1
                              ? max_blocks_per_stage
                              : plan.block_count / static_cast<int>(thread_count * stages_per_worker);
    plan.blocks_per_stage = std::clamp(per_stage, 1, max_blocks_per_stage);
    plan.stage_count = (plan.block_count + plan.blocks_per_stage - 1) / plan.blocks_per_stage;
    return plan;
}

// One block's passes: k = K − b·L down to K − b·L − L + 1 (L lanes); lanes
// past k = 1 get the divisor 1 and stay idle.
struct block_tables {
    int pass_count;
    double divisors[max_pass_lanes];
    double carries[max_pass_lanes];
};

void fill_tables(const spigot_plan& plan, int block, block_tables& tables) {
    const int lane_count = plan.kernel.lane_count;
    const int first_divisor = plan.term_count - block * lane_count;
    tables.pass_count = std::min(lane_count, first_divisor);
    for (int p = 0; p < lane_count; ++p) {
        tables.divisors[p] = p < tables.pass_count ? first_divisor - p : 1.0;
        tables.carries[p] = 0.0;
    }
}

// Element 1 for each pass of the block, in pass order, with the operations
// of the straight evaluation: the division without an incoming remainder,
// and the 1 added at the end of the pass (nothing else touches element 1
// in between). Leaves each pass's remainder in the carries.
void divide_integer_part(double* digits, block_tables& tables) {
    double integer_part = digits[1];
    for (int p = 0; p < tables.pass_count; ++p) {
        const double quotient = std::floor(integer_part / tables.divisors[p]);
        tables.carries[p] = integer_part - quotient * tables.divisors[p];
        integer_part = quotient + 1.0;
    }
    digits[1] = integer_part;
}

// The sink receives each pass's last remainder times 10^7, in pass order.
void add_to_sink(double* sink, const block_tables& tables) {
    double value = *sink;
    for (int p = 0; p < tables.pass_count; ++p) value = tables.carries[p] * group_base + value;
    *sink = value;
}

// The blocks of a stage stream the groups in rounds: the first block takes
// what the upstream stage has finished, every later block what the block
// before it has finished.
void stream_stage(const spigot_plan& plan, block_tables* tables, int block_count,
                  const stage_gate& gate) {
    const int m = plan.group_count;
    lane_state states[max_blocks_per_stage];
    pass_block blocks[max_blocks_per_stage];
    for (int b = 0; b < block_count; ++b) {
        blocks[b] = {plan.digits, m, tables[b].divisors, tables[b].carries};
        plan.kernel.start(states[b], blocks[b]);
    }
    int target = 1;
    for (int finished = 1; finished < m;) {
        const int previous_target = target;
        const int round = m - target > final_stretch ? groups_per_round : groups_per_final_round;
        target = std::min(target + round, m);
        gate.wait_until_finished(target < m ? std::min(target + sharing_margin, m) : m);
        // The new groups come from another core: fetch their lines together.
        for (int i = previous_target + 1; i <= target; i += sharing_margin)
            __builtin_prefetch(plan.digits + i, 1);
        finished = target;
        for (int b = 0; b < block_count; ++b) finished = plan.kernel.run(states[b], blocks[b], finished);
        gate.publish_finished(finished);
    }
    for (int b = 0; b < block_count; ++b) plan.kernel.finish(states[b], blocks[b]);
}

void run_stage(const spigot_plan& plan, int stage, const stage_gate& gate) {
    const int first_block = stage * plan.blocks_per_stage;
    const int block_count = std::min(plan.blocks_per_stage, plan.block_count - first_block);
    block_tables tables[max_blocks_per_stage];
    for (int b = 0; b < block_count; ++b) fill_tables(plan, first_block + b, tables[b]);
    const int m = plan.group_count;

    gate.wait_until_finished(1);
    for (int b = 0; b < block_count; ++b) divide_integer_part(plan.digits, tables[b]);
    gate.publish_finished(1);
    if (m >= 2) stream_stage(plan, tables, block_count, gate);
    gate.wait_until_finished(m + 1);
    for (int b = 0; b < block_count; ++b) add_to_sink(plan.digits + m + 1, tables[b]);
    gate.publish_finished(m + 1);
}

void run_stages_alone(const spigot_plan& plan) {
    const stage_gate no_neighbours;
    for (int stage = 0; stage < plan.stage_count; ++stage) run_stage(plan, stage, no_neighbours);
}

// The stages in flight on several threads: each worker claims the next
// stage as soon as it is free, so a thread that starts late or is held up
// only takes fewer stages. Stage s waits for stage s − 1, which was claimed
// before it and is being run; each stage has its own progress counter.
struct stage_board {
    std::atomic<int> next_stage{0};
    std::vector<stage_progress> progress;
};

void run_worker(const spigot_plan& plan, stage_board& board) {
    for (;;) {
        const int stage = board.next_stage.fetch_add(1, std::memory_order_relaxed);
        if (stage >= plan.stage_count) return;
        const stage_progress* upstream = stage == 0 ? nullptr : &board.progress[stage - 1];
        const stage_gate gate(upstream, &board.progress[stage]);
        run_stage(plan, stage, gate);
    }
}

enum class start_signal : int { wait, go, cancel };

// The threads and the counters are all in place before the first pass:
// the helpers wait for the signal. Should the counters or a thread not be
// had, the calling thread does all the work alone.
void run_stages_in_threads(const spigot_plan& plan, unsigned thread_count) {
    stage_board board;
    std::atomic<start_signal> signal{start_signal::wait};
    std::vector<std::thread> helpers;
    const auto helper = [&] {
        signal.wait(start_signal::wait, std::memory_order_acquire);
        if (signal.load(std::memory_order_acquire) == start_signal::go) run_worker(plan, board);
    };
    bool all_started = true;
    try {
        board.progress = std::vector<stage_progress>(static_cast<std::size_t>(plan.stage_count));
        helpers.reserve(thread_count - 1);
        for (unsigned worker = 1; worker < thread_count; ++worker) helpers.emplace_back(helper);
    } catch (...) {
        all_started = false;
    }
    signal.store(all_started ? start_signal::go : start_signal::cancel, std::memory_order_release);
    signal.notify_all();
    if (all_started) run_worker(plan, board);
    for (std::thread& thread : helpers) thread.join();
    if (!all_started) run_stages_alone(plan);
}

}  // namespace

bool spigot_path_supported(spigot_path path) {
    return path != spigot_path::avx2_fma || avx2_fma_available();
}

unsigned spigot_thread_count(int term_count, int group_count, unsigned thread_count) {
    const lane_kernel kernel = kernel_for(spigot_path::automatic);
    return thread_count_for(term_count, group_count, thread_count,
                            block_count_for(term_count, kernel.lane_count));
}

void evaluate_e_fast(std::span<double> digits, int term_count, int group_count,
                     unsigned thread_count) {
    evaluate_e_fast(digits, term_count, group_count, thread_count, spigot_path::automatic);
}

void evaluate_e_fast(std::span<double> digits, int term_count, int group_count,
                     unsigned thread_count, spigot_path path) {
    // Without groups a pass only adds 1 to element 1: nothing to speed up.
    if (term_count <= 0 || group_count <= 0) {
        evaluate_e_straight(digits, term_count, group_count);
        return;
    }
    const lane_kernel kernel = kernel_for(path);
    const unsigned threads =
        thread_count_for(term_count, group_count, thread_count,
                         block_count_for(term_count, kernel.lane_count));
    const spigot_plan plan = plan_for(digits, term_count, group_count, kernel, threads);
    if (threads == 1) {
        run_stages_alone(plan);
    } else {
        run_stages_in_threads(plan, threads);
    }
}

}  // namespace calcola
