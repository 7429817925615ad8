#pragma once

#include <memory>
#include <span>

#include "calculator/evaluation/kernels.hpp"
#include "calculator/evaluation/stage_gate.hpp"
#include "parallel/processor_cores.hpp"
#include "parallel/worker_threads.hpp"

namespace calcola {

// Whether this build and processor can run `path` (`automatic` and
// `portable` always; the paths are those of kernels.hpp).
bool spigot_path_supported(SpigotPath path);

// Stages of an evaluation that workers still run.
class EvaluationInFlight {
  public:
    virtual ~EvaluationInFlight() = default;
    // The progress of the last stage: the highest digit-array index that
    // holds its final value.
    virtual const StageProgress& final_progress() const = 0;
};

// What may remain of an evaluation once it has returned to its caller: with
// threads, the last stages, which the caller's thread does not wait for, so
// that the digits can be shown as they become final. Until finish() (or the
// destruction) the array may be read only up to an index waited for; finish
// waits for the rest and completes the array.
class EvaluationTail {
  public:
    EvaluationTail() = default;  // nothing left
    EvaluationTail(std::unique_ptr<EvaluationInFlight> in_flight, WorkerThreads& workers, double* lone_pass_element);
    EvaluationTail(EvaluationTail&& other) noexcept;
    EvaluationTail& operator=(EvaluationTail&&) = delete;
    ~EvaluationTail();

    // Returns once digit-array index `index` (at most M + 1) is final, with
    // the highest index known final (the largest int when nothing is left).
    int wait_until_final(int index) const;
    // Every element final, the workers' shares returned.
    void finish();
    // The workers are released at the finish too.
    void release_workers_at_finish(WorkerThreads& workers);

  private:
    std::unique_ptr<EvaluationInFlight> in_flight_;
    WorkerThreads* workers_ = nullptr;
    double* lone_pass_element_ = nullptr;  // element 1, while the lone pass k = 1 waits for the others
    bool release_ = false;
};

// The calculator's evaluation: same contract and bit-identical result as
// evaluate_e_straight once the tail has finished, with the widest path and
// the evaluation's own choice of threads on these cores; the workers are
// released at the tail's finish.
[[nodiscard]] EvaluationTail evaluate_e(std::span<double> digits, int term_count, int group_count, ProcessorCores cores,
                                        WorkerThreads& workers);

// Whether a request of these sizes is large enough for threads to pay at
// all: only then are the cores worth asking about.
bool threads_may_pay(int term_count, int group_count);

// Gets the workers that evaluate_e takes for these sizes and cores ready,
// ahead of it (none for small requests).
void prepare_evaluation(int term_count, int group_count, ProcessorCores cores, WorkerThreads& workers);

// The same with a chosen thread count and path, for tests and benchmarks;
// the workers stay ready. thread_count 0 chooses by the size of the request
// and the idle cores; never more threads than the allowed cores; 1 means no
// workers. A path that this processor lacks falls back to the portable one.
//
// Each two passes k and k − 1 run as one division by k·(k − 1), and the
// pairs run as a skewed wavefront: blocks of consecutive pairs stream along
// the array one behind the other, each dividing with a reciprocal instead of
// a division, and runs of blocks (stages) are shared out among the threads,
// each stage following the one before it. Every element ends with the value
// the straight evaluation gives it, so neither the path nor the number of
// threads changes a single bit of the result. Nothing is allocated once the
// passes have started; with threads, the progress counters and each share's
// lanes are in place before the first pass, and a worker that cannot be had
// leaves its share to the others.
// Term counts beyond the exactness domain (exact_domain.hpp) are left to
// the straight evaluation. On the caller's thread the evaluation takes only
// a few kilobytes of stack.
void evaluate_e_fast(std::span<double> digits, int term_count, int group_count, unsigned thread_count, SpigotPath path,
                     ProcessorCores cores, WorkerThreads& workers);

// The number of threads, the caller's included, that evaluate_e_fast uses
// for these sizes when asked for `thread_count` (0: its own choice): never
// more than the cores, never more than there are blocks of pairs to share,
// 1 for small requests. The evaluation runs on fewer when some of them
// cannot be had.
unsigned spigot_thread_count(int term_count, int group_count, unsigned thread_count, ProcessorCores cores);

}  // namespace calcola
