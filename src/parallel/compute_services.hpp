#pragma once

#include "parallel/processor_cores.hpp"
#include "parallel/worker_threads.hpp"

namespace calcola {

// What the evaluation may share its work out to, as each host provides it:
// threads placed on the cores on POSIX, one lane in a web page, a pool of a
// fixed size in tests. Apart from the console's host: a console needs none.
class ComputeServices {
  public:
    virtual ~ComputeServices() = default;

    // The cores the evaluation may share its work out to, asked once the
    // request is known.
    virtual ProcessorCores processor_cores() = 0;
    // The threads it shares the work out to.
    virtual WorkerThreads& worker_threads() = 0;
};

// The compute services of a host without threads: one core, the caller's,
// and no workers.
class OneLane final : public ComputeServices {
  public:
    ProcessorCores processor_cores() override { return {1, 1}; }
    WorkerThreads& worker_threads() override { return no_workers_; }

  private:
    NoWorkerThreads no_workers_;
};

}  // namespace calcola
