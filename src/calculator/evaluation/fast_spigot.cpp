#include "calculator/evaluation/fast_spigot.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>
#ifndef CALCOLA_NO_THREADS
#include <thread>
#endif

#include "calculator/evaluation/avx2_fma_kernel.hpp"
#include "calculator/evaluation/exact_domain.hpp"
#include "calculator/evaluation/pair_tables.hpp"
#include "calculator/evaluation/portable_kernel.hpp"
#include "calculator/evaluation/simd128_kernel.hpp"
#include "calculator/evaluation/stage_gate.hpp"
#include "calculator/evaluation/straight_spigot.hpp"

namespace calcola {
namespace {

// The automatic thread count. A lane step (one pair of passes over one
// group) takes about 0.16 ns on one core with the vector lanes; a thread
// costs its creator about 30 µs, and each stage's share of filling the
// wavefront grows with the thread count, so that on this kind of machine the
// gain levels off near 8 threads for the largest request: T = sqrt(steps /
// 750,000). Below 2,000,000 steps (about 0.3 ms alone) threads do not pay.
// The count never exceeds the cores that are idle when the evaluation
// starts, so that on a busy machine it does not queue behind other work.
constexpr std::int64_t steps_for_threads = 2'000'000;
constexpr double steps_per_thread = 750'000.0;

// A stage runs this many blocks at most, interleaved along the array.
constexpr int max_blocks_per_stage = 16;
// With threads, the blocks are shared out as this many stages per thread,
// claimed in turn: a thread that starts late takes fewer, and short stages
// let the front of the wavefront advance quickly.
constexpr int stages_per_worker = 3;
// A stage's first block reads at least this many more groups per round
// (fewer only at the end of the array) and at most the larger count: short
// rounds let the stage after it follow closely, long ones pay for the wait.
constexpr int min_groups_per_round = 32;
constexpr int max_groups_per_round = 256;
// Doubles in a cache line: a stage stays this far behind the one before it
// while that one is still writing, so their cores do not take turns at a line.
constexpr int sharing_margin = 8;

// The shares of the work: blocks of lane_count consecutive pairs, runs of
// blocks_per_stage blocks as stages.
struct SpigotPlan {
    double* digits;
    int term_count;
    int group_count;
    int block_count;
    int blocks_per_stage;
    int stage_count;
};

int block_count_for(int term_count, int lane_count) {
    const int pairs = pair_count_of(term_count);
    return pairs <= 0 ? 0 : (pairs + lane_count - 1) / lane_count;
}

unsigned thread_count_for(int term_count, int group_count, unsigned requested, int block_count, ProcessorCores cores) {
    if (term_count <= 0 || group_count <= 0 || requested == 1) return 1;
    unsigned wanted = requested;
    if (wanted == 0) {
        const std::int64_t steps = std::int64_t{pair_count_of(term_count)} * group_count;
        if (steps < steps_for_threads) return 1;
        wanted = std::min(static_cast<unsigned>(std::sqrt(static_cast<double>(steps) / steps_per_thread)), cores.idle);
    }
    const unsigned blocks = static_cast<unsigned>(std::max(block_count, 1));
    return std::max(1u, std::min({wanted, cores.allowed, blocks}));
}

SpigotPlan plan_for(std::span<double> digits, int term_count, int group_count, int lane_count, unsigned thread_count) {
    SpigotPlan plan{digits.data(), term_count, group_count, 0, 0, 0};
    plan.block_count = block_count_for(term_count, lane_count);
    const int stages = static_cast<int>(thread_count) * stages_per_worker;
    const int per_stage = thread_count == 1 ? max_blocks_per_stage : (plan.block_count + stages - 1) / stages;
    plan.blocks_per_stage = std::clamp(per_stage, 1, max_blocks_per_stage);
    plan.stage_count = (plan.block_count + plan.blocks_per_stage - 1) / plan.blocks_per_stage;
    return plan;
}

// The groups that the first block of a stage may read in its next round,
// `readable` being what it has read so far: at least a short round more,
// and as much more as the upstream has finished, up to a long round.
int next_readable(int readable, int group_count, StageGate& gate) {
    const int m = group_count;
    const int wanted = std::min(readable + min_groups_per_round, m);
    const int available = gate.wait_until_finished(std::min(wanted + sharing_margin, m));
    const int usable = available >= m ? m : available - sharing_margin;
    return std::min({usable, readable + max_groups_per_round, m});
}

// The blocks of a stage stream the groups in rounds: the first block takes
// what the upstream stage has finished, every later block what the block
// before it has finished.
template <LaneKernel Kernel>
void stream_stage(const SpigotPlan& plan, PairTables* tables, int block_count, StageGate& gate) {
    const int m = plan.group_count;
    typename Kernel::Lanes lanes[max_blocks_per_stage];
    PassBlock blocks[max_blocks_per_stage];
    for (int b = 0; b < block_count; ++b) {
        blocks[b] = {plan.digits, m, tables[b].divisors, tables[b].carries};
        Kernel::start(lanes[b], blocks[b]);
    }
    for (int readable = 1, finished = 1; finished < m;) {
        const int previous = readable;
        readable = next_readable(readable, m, gate);
        // The new groups come from another core: fetch their lines together.
        for (int i = previous + 1; i <= readable; i += sharing_margin) __builtin_prefetch(plan.digits + i, 1);
        finished = readable;
        for (int b = 0; b < block_count; ++b) finished = Kernel::run(lanes[b], blocks[b], finished);
        gate.publish_finished(finished);
    }
    for (int b = 0; b < block_count; ++b) Kernel::finish(lanes[b], blocks[b]);
}

template <LaneKernel Kernel>
void run_stage(const SpigotPlan& plan, int stage, StageGate& gate) {
    const int first_block = stage * plan.blocks_per_stage;
    const int block_count = std::min(plan.blocks_per_stage, plan.block_count - first_block);
    PairTables tables[max_blocks_per_stage];
    for (int b = 0; b < block_count; ++b)
        fill_pair_tables(plan.term_count, Kernel::lane_count, first_block + b, tables[b]);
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

#ifdef CALCOLA_NO_THREADS

// Built for a target without threads (the web page, whose host offers one
// core): the stages run one after the other on the calling thread.
template <LaneKernel Kernel>
void run_stages_in_threads(const SpigotPlan& plan, unsigned) {
    run_stages_alone<Kernel>(plan);
}

#else

// The stages in flight on several threads: each worker claims the next
// stage as soon as it is free, so a thread that starts late or is held up
// only takes fewer stages. Stage s waits for stage s − 1, which was claimed
// before it and is being run; each stage has its own progress counter.
struct StageBoard {
    SpigotPlan plan;
    unsigned thread_count;
    std::vector<StageProgress> progress;
    std::atomic<int> next_stage{0};
};

template <LaneKernel Kernel>
void run_worker(StageBoard& board, unsigned worker);

// Starting a thread costs its creator tens of microseconds, so the workers
// start each other as a binary tree, worker w creating 2w and 2w + 1 (the
// calling thread is worker 1), and each waits for its own two at the end. A
// thread that cannot be had (no memory for its stack, a thread limit) is
// left out with the ones it would have created: the others take its stages.
class WorkerTree {
  public:
    template <LaneKernel Kernel>
    void start_children(StageBoard& board, unsigned worker) {
        for (const unsigned child : {2 * worker, 2 * worker + 1}) {
            if (child > board.thread_count) return;
            try {
                children_[count_] = std::thread(run_worker<Kernel>, std::ref(board), child);
                ++count_;
            } catch (...) {
                return;
            }
        }
    }
    ~WorkerTree() {
        for (int c = 0; c < count_; ++c) children_[c].join();
    }

  private:
    std::thread children_[2];
    int count_ = 0;
};

template <LaneKernel Kernel>
void run_worker(StageBoard& board, unsigned worker) {
    // The first stage is claimed before the children are created, so that
    // the calling thread starts on stage 0 at once.
    int stage = board.next_stage.fetch_add(1, std::memory_order_relaxed);
    WorkerTree children;
    children.start_children<Kernel>(board, worker);
    for (; stage < board.plan.stage_count; stage = board.next_stage.fetch_add(1, std::memory_order_relaxed)) {
        const StageProgress* upstream = stage == 0 ? nullptr : &board.progress[stage - 1];
        StageGate gate(upstream, &board.progress[stage]);
        run_stage<Kernel>(board.plan, stage, gate);
    }
}

// The plan and the counters are in place before the first pass; without
// the counters the calling thread runs everything alone.
template <LaneKernel Kernel>
void run_stages_in_threads(const SpigotPlan& plan, unsigned thread_count) {
    StageBoard board{plan, thread_count, {}, {}};
    try {
        board.progress = std::vector<StageProgress>(static_cast<std::size_t>(plan.stage_count));
    } catch (...) {
        run_stages_alone<Kernel>(plan);
        return;
    }
    run_worker<Kernel>(board, 1);
}

#endif  // CALCOLA_NO_THREADS

template <LaneKernel Kernel>
void evaluate_with(std::span<double> digits, int term_count, int group_count, unsigned thread_count,
                   ProcessorCores cores) {
    const unsigned threads =
        thread_count_for(term_count, group_count, thread_count, block_count_for(term_count, Kernel::lane_count), cores);
    const SpigotPlan plan = plan_for(digits, term_count, group_count, Kernel::lane_count, threads);
    if (threads == 1) {
        run_stages_alone<Kernel>(plan);
    } else {
        run_stages_in_threads<Kernel>(plan, threads);
    }
    if (term_count % 2 == 1) digits[1] = digits[1] + 1.0;  // the lone pass k = 1
}

// The kernel that runs a path here: the widest this processor (or this
// build) has for `automatic`, the portable one for a path it lacks.
enum class KernelChoice { portable, avx2_fma, simd128 };

KernelChoice kernel_for(SpigotPath path) {
    if ((path == SpigotPath::automatic || path == SpigotPath::avx2_fma) && avx2_fma_available())
        return KernelChoice::avx2_fma;
    if ((path == SpigotPath::automatic || path == SpigotPath::simd128) && simd128_available())
        return KernelChoice::simd128;
    return KernelChoice::portable;
}

int lane_count_of(KernelChoice kernel) {
    switch (kernel) {
        case KernelChoice::avx2_fma: return Avx2FmaKernel::lane_count;
        case KernelChoice::simd128: return Simd128Kernel::lane_count;
        case KernelChoice::portable: break;
    }
    return PortableKernel::lane_count;
}

}  // namespace

bool spigot_path_supported(SpigotPath path) {
    switch (path) {
        case SpigotPath::avx2_fma: return avx2_fma_available();
        case SpigotPath::simd128: return simd128_available();
        case SpigotPath::automatic:
        case SpigotPath::portable: break;
    }
    return true;
}

unsigned spigot_thread_count(int term_count, int group_count, unsigned thread_count, ProcessorCores cores) {
    const int lane_count = lane_count_of(kernel_for(SpigotPath::automatic));
    return thread_count_for(term_count, group_count, thread_count, block_count_for(term_count, lane_count), cores);
}

void evaluate_e(std::span<double> digits, int term_count, int group_count, ProcessorCores cores) {
    evaluate_e_fast(digits, term_count, group_count, 0, SpigotPath::automatic, cores);
}

void evaluate_e_fast(std::span<double> digits, int term_count, int group_count, unsigned thread_count, SpigotPath path,
                     ProcessorCores cores) {
    // Without groups a pass only adds 1 to element 1: nothing to speed up.
    // Outside the exactness domain the reference is the answer.
    const KernelChoice kernel = kernel_for(path);
    if (term_count <= 0 || group_count <= 0 || !within_exact_domain(term_count) ||
        (kernel == KernelChoice::portable && !doubles_rounded_as_doubles)) {
        evaluate_e_straight(digits, term_count, group_count);
    } else if (kernel == KernelChoice::avx2_fma) {
        evaluate_with<Avx2FmaKernel>(digits, term_count, group_count, thread_count, cores);
    } else if (kernel == KernelChoice::simd128) {
        evaluate_with<Simd128Kernel>(digits, term_count, group_count, thread_count, cores);
    } else {
        evaluate_with<PortableKernel>(digits, term_count, group_count, thread_count, cores);
    }
}

}  // namespace calcola
