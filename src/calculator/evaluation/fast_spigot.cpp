#include "calculator/evaluation/fast_spigot.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "calculator/evaluation/exact_domain.hpp"
#include "calculator/evaluation/kernel_choice.hpp"
#include "calculator/evaluation/kernels.hpp"
#include "calculator/evaluation/pair_tables.hpp"
#include "calculator/evaluation/stage_gate.hpp"
#include "calculator/evaluation/straight_spigot.hpp"

namespace calcola {
namespace {

// The automatic thread count. A lane step (one pair of passes over one
// group) takes about 0.06 ns on one core with the AVX-512 kernel, 0.12 ns
// with the AVX2 one and 0.36 ns with the SSE2 and the portable ones (the
// table in kernels.hpp: the other architectures' figures are estimates
// between those); a worker takes tens
// of microseconds to come up, and each stage's share of filling the
// wavefront grows with the thread count, so that on this kind of machine the
// gain levels off at T = sqrt(steps / steps_per_thread), steps_per_thread
// in proportion to the kernel's speed: 6 threads for the largest request on
// the AVX-512 kernel, 8 on the AVX2 one. Below 2,000,000 steps threads do
// not pay. The count never exceeds the cores that are idle when the request
// is known, so that on a busy machine it does not queue behind other work.
// (The page has one core: its kernel's figure does not matter.)
constexpr std::int64_t steps_for_threads = 2'000'000;

// A stage runs this many blocks at most, interleaved along the array.
constexpr int max_blocks_per_stage = 4;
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

unsigned thread_count_for(int term_count, int group_count, unsigned requested, const KernelRow& kernel,
                          ProcessorCores cores) {
    const int block_count = block_count_for(term_count, kernel.lane_count());
    if (term_count <= 0 || group_count <= 0 || requested == 1) return 1;
    unsigned wanted = requested;
    if (wanted == 0) {
        const std::int64_t steps = std::int64_t{pair_count_of(term_count)} * group_count;
        if (steps < steps_for_threads) return 1;
        wanted = std::min(static_cast<unsigned>(std::sqrt(static_cast<double>(steps) / kernel.steps_per_thread)),
                          cores.idle);
    }
    const unsigned blocks = static_cast<unsigned>(std::max(block_count, 1));
    return std::max(1u, std::min({wanted, cores.allowed, blocks}));
}

SpigotPlan plan_for(std::span<double> digits, int term_count, int group_count, int lane_count, unsigned thread_count) {
    SpigotPlan plan{digits.data(), term_count, group_count, 0, 0, 0};
    plan.block_count = block_count_for(term_count, lane_count);
    const int stages = static_cast<int>(thread_count) * stages_per_worker;
    const int per_stage = thread_count == 1 ? 1 : (plan.block_count + stages - 1) / stages;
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

// What a stage holds while it runs, for up to `capacity` blocks: the lanes
// of each block, its view of the array and its pair tables.
template <LaneKernel Kernel, int capacity>
struct StageLanes {
    typename Kernel::Lanes lanes[capacity];
    PassBlock blocks[capacity];
    PairTables tables[capacity];
};

// The blocks of a stage stream the groups in rounds: the first block takes
// what the upstream stage has finished, every later block what the block
// before it has finished.
template <LaneKernel Kernel, int capacity>
void stream_stage(const SpigotPlan& plan, StageLanes<Kernel, capacity>& stage, int block_count, StageGate& gate) {
    const int m = plan.group_count;
    for (int b = 0; b < block_count; ++b) {
        stage.blocks[b] = {plan.digits, m, stage.tables[b].divisors, stage.tables[b].carries};
        Kernel::start(stage.lanes[b], stage.blocks[b]);
    }
    for (int readable = 1, finished = 1; finished < m;) {
        const int previous = readable;
        readable = next_readable(readable, m, gate);
        // The new groups come from another core: fetch their lines together.
        for (int i = previous + 1; i <= readable; i += sharing_margin) __builtin_prefetch(plan.digits + i, 1);
        finished = readable;
        for (int b = 0; b < block_count; ++b) finished = Kernel::run(stage.lanes[b], stage.blocks[b], finished);
        gate.publish_finished(finished);
    }
    for (int b = 0; b < block_count; ++b) Kernel::finish(stage.lanes[b], stage.blocks[b]);
}

template <LaneKernel Kernel, int capacity>
void run_stage(const SpigotPlan& plan, int stage, StageGate& gate, StageLanes<Kernel, capacity>& lanes) {
    // The plan gives one block a stage alone, at most max_blocks_per_stage
    // with threads.
    static_assert(capacity == 1 || capacity == max_blocks_per_stage);
    const int first_block = stage * plan.blocks_per_stage;
    const int block_count = std::min(plan.blocks_per_stage, plan.block_count - first_block);
    for (int b = 0; b < block_count; ++b)
        fill_pair_tables(plan.term_count, Kernel::lane_count, first_block + b, lanes.tables[b]);
    const int m = plan.group_count;

    gate.wait_until_finished(1);
    for (int b = 0; b < block_count; ++b) divide_integer_part(plan.digits, lanes.tables[b]);
    gate.publish_finished(1);
    if (m >= 2) stream_stage<Kernel>(plan, lanes, block_count, gate);
    gate.wait_until_finished(m + 1);
    for (int b = 0; b < block_count; ++b) add_to_sink(plan.digits + m + 1, lanes.tables[b]);
    gate.publish_finished(m + 1);
}

// Alone, one block at a time: as fast as longer stages on one core (the
// array stays in the core's cache either way), and its lanes fit in a few
// kilobytes of the caller's stack.
template <LaneKernel Kernel>
void run_stages_alone(SpigotPlan plan) {
    plan.blocks_per_stage = 1;  // whatever the plan was made for
    plan.stage_count = plan.block_count;
    StageGate no_neighbours;
    StageLanes<Kernel, 1> lanes;
    for (int stage = 0; stage < plan.stage_count; ++stage) run_stage<Kernel>(plan, stage, no_neighbours, lanes);
}

// The stages in flight on several threads: each share claims the next
// stage as soon as it is free, so a worker that starts late or is held up
// only takes fewer stages, and one that never starts takes none. Stage s
// waits for stage s − 1, which was claimed before it and is being run; each
// stage has its own progress counter. A worker keeps its lanes on its own
// stack (a few tens of kilobytes, which the host's workers have); the
// caller's are allocated here, as the caller's stack may be small.
template <LaneKernel Kernel>
class StageBoard final : public SharedWork, public EvaluationInFlight {
  public:
    using Lanes = StageLanes<Kernel, max_blocks_per_stage>;

    // Allocates, as any request for memory does: in the program a failure
    // ends the run with its report (the run time's new_handler).
    explicit StageBoard(const SpigotPlan& plan)
        : plan_(plan), progress_(static_cast<std::size_t>(plan.stage_count)), caller_lanes_(new Lanes) {}

    // The last stage's progress: an element is final once it has passed.
    const StageProgress& final_progress() const override { return progress_.back(); }

    void run_share(unsigned share) override {
        if (share == 0) {
            run_caller_stages();
        } else {
            workers_taking_.fetch_add(1);
            Lanes lanes;
            for (int stage = next_stage_.fetch_add(1); stage < plan_.stage_count; stage = next_stage_.fetch_add(1))
                run(stage, lanes);
            workers_taking_.fetch_sub(1);
        }
    }

  private:
    // The caller's stages, claimed as the workers claim theirs, but for the
    // last one while a worker still takes stages: that worker will claim it
    // (a worker stops taking only once every stage has been claimed), and
    // the caller starts the display meanwhile, showing each group as that
    // stage makes it final.
    void run_caller_stages() {
        const int last = plan_.stage_count - 1;
        for (int stage = next_stage_.load(); stage <= last; stage = next_stage_.load()) {
            if (stage == last && workers_taking_.load() > 0) return;
            if (next_stage_.compare_exchange_weak(stage, stage + 1)) run(stage, *caller_lanes_);
        }
    }

    void run(int stage, Lanes& lanes) {
        const StageProgress* upstream = stage == 0 ? nullptr : &progress_[stage - 1];
        StageGate gate(upstream, &progress_[stage]);
        run_stage<Kernel>(plan_, stage, gate, lanes);
    }

    SpigotPlan plan_;
    std::vector<StageProgress> progress_;
    std::unique_ptr<Lanes> caller_lanes_;  // left uninitialised: the stages fill what they use
    std::atomic<int> next_stage_{0};
    std::atomic<int> workers_taking_{0};  // workers in their loop of stages
};

// The caller takes share 0, and with it stage 0, at once; the workers join
// as they come. Returns once the caller's share is done, with the stages
// that workers still run in flight (the last one among them wherever a
// worker could take it).
template <LaneKernel Kernel>
std::unique_ptr<EvaluationInFlight> run_stages_in_threads(const SpigotPlan& plan, unsigned thread_count,
                                                          WorkerThreads& workers) {
    auto board = std::make_unique<StageBoard<Kernel>>(plan);
    workers.get_ready(thread_count - 1);
    workers.start(*board, thread_count - 1);
    board->run_share(0);
    return board;
}

template <LaneKernel Kernel>
EvaluationTail evaluate_with(const KernelRow& kernel, std::span<double> digits, int term_count, int group_count,
                             unsigned thread_count, ProcessorCores cores, WorkerThreads& workers) {
    const unsigned threads = thread_count_for(term_count, group_count, thread_count, kernel, cores);
    const SpigotPlan plan = plan_for(digits, term_count, group_count, Kernel::lane_count, threads);
    std::unique_ptr<EvaluationInFlight> in_flight;
    if (threads == 1) {
        run_stages_alone<Kernel>(plan);
    } else {
        in_flight = run_stages_in_threads<Kernel>(plan, threads, workers);
    }
    const bool lone_pass = term_count % 2 == 1;  // the pass k = 1, after all the others
    if (in_flight == nullptr) {
        if (lone_pass) digits[1] = digits[1] + 1.0;
        return {};
    }
    return EvaluationTail(std::move(in_flight), workers, lone_pass ? &digits[1] : nullptr);
}

std::int64_t lane_steps_of(int term_count, int group_count) {
    return std::int64_t{pair_count_of(term_count)} * group_count;
}

// Without groups a pass only adds 1 to element 1: nothing to speed up.
// Outside the exactness domain the reference is the answer.
EvaluationTail evaluate_in_flight(std::span<double> digits, int term_count, int group_count, unsigned thread_count,
                                  SpigotPath path, ProcessorCores cores, WorkerThreads& workers) {
    if (term_count <= 0 || group_count <= 0 || !within_exact_domain(term_count)) {
        evaluate_e_straight(digits, term_count, group_count);
        report_kernel_for_benchmark("straight");
        return {};
    }
    const KernelRow& kernel = choose_kernel(path, lane_steps_of(term_count, group_count));
    EvaluationTail tail = visit_kernel(kernel.path, [&]<LaneKernel Kernel>() {
        return evaluate_with<Kernel>(kernel, digits, term_count, group_count, thread_count, cores, workers);
    });
    report_kernel_for_benchmark(kernel.name);
    return tail;
}

}  // namespace

bool spigot_path_supported(SpigotPath path) { return kernel_available(path); }

unsigned spigot_thread_count(int term_count, int group_count, unsigned thread_count, ProcessorCores cores) {
    const KernelRow& kernel = choose_kernel(SpigotPath::automatic, lane_steps_of(term_count, group_count));
    return thread_count_for(term_count, group_count, thread_count, kernel, cores);
}

EvaluationTail::EvaluationTail(std::unique_ptr<EvaluationInFlight> in_flight, WorkerThreads& workers,
                               double* lone_pass_element)
    : in_flight_(std::move(in_flight)), workers_(&workers), lone_pass_element_(lone_pass_element) {}

EvaluationTail::EvaluationTail(EvaluationTail&& other) noexcept
    : in_flight_(std::move(other.in_flight_)),
      workers_(other.workers_),
      lone_pass_element_(other.lone_pass_element_),
      release_(other.release_) {
    other.workers_ = nullptr;
}

EvaluationTail::~EvaluationTail() { finish(); }

// As a stage waits for the one before it (stage_gate.hpp): spinning while
// the last stage is about a round ahead, sleeping when it has been held up.
int EvaluationTail::wait_until_final(int index) const {
    if (in_flight_ == nullptr) return std::numeric_limits<int>::max();
    const StageProgress& last = in_flight_->final_progress();
    StageGate gate(&last, nullptr);
    return gate.wait_until_finished(index);
}

void EvaluationTail::release_workers_at_finish(WorkerThreads& workers) {
    workers_ = &workers;
    release_ = true;
}

void EvaluationTail::finish() {
    if (workers_ == nullptr) return;
    if (in_flight_ != nullptr) {
        workers_->finish();
        if (lone_pass_element_ != nullptr) *lone_pass_element_ = *lone_pass_element_ + 1.0;
        in_flight_.reset();
    }
    if (release_) workers_->release();
    workers_ = nullptr;
}

EvaluationTail evaluate_e(std::span<double> digits, int term_count, int group_count, ProcessorCores cores,
                          WorkerThreads& workers) {
    EvaluationTail tail = evaluate_in_flight(digits, term_count, group_count, 0, SpigotPath::automatic, cores, workers);
    tail.release_workers_at_finish(workers);
    return tail;
}

// Whether the evaluation would take a second thread with every core idle:
// otherwise (10000 decimals on the AVX2 kernel, say) looking at the cores
// only costs the run its reading of the system's files.
bool threads_may_pay(int term_count, int group_count) {
    if (!(term_count > 0 && group_count > 0 && within_exact_domain(term_count) &&
          lane_steps_of(term_count, group_count) >= steps_for_threads))
        return false;
    constexpr unsigned every_core = std::numeric_limits<unsigned>::max();
    return spigot_thread_count(term_count, group_count, 0, {every_core, every_core}) > 1;
}

void prepare_evaluation(int term_count, int group_count, ProcessorCores cores, WorkerThreads& workers) {
    const unsigned threads =
        threads_may_pay(term_count, group_count) ? spigot_thread_count(term_count, group_count, 0, cores) : 1;
    if (threads > 1) workers.get_ready(threads - 1);
}

void evaluate_e_fast(std::span<double> digits, int term_count, int group_count, unsigned thread_count, SpigotPath path,
                     ProcessorCores cores, WorkerThreads& workers) {
    evaluate_in_flight(digits, term_count, group_count, thread_count, path, cores, workers).finish();
}

}  // namespace calcola
