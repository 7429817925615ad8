#pragma once

#include "parallel/compute_services.hpp"
#include "parallel/thread_pool.hpp"
#include "posix/threads/core_counts.hpp"
#include "posix/threads/core_placement.hpp"

namespace calcola {

// The compute services on POSIX: the cores as /proc/stat shows them
// (CoreWatch), and workers created each on a core of its own.
class PosixCompute final : public ComputeServices {
  public:
    // `request_typed`: a user types the request (standard input is the
    // terminal), which leaves time enough for each core's own times to tell
    // whether other work keeps it busy: the first reading is taken now.
    explicit PosixCompute(bool request_typed) {
        if (request_typed) cores_.mark();
    }

    ProcessorCores processor_cores() override { return cores_.look(); }
    WorkerThreads& worker_threads() override { return workers_; }

  private:
    CoreWatch cores_;
    CorePlacement placement_{cores_};
    ThreadPool workers_{placement_};  // ended before what it places its workers by
};

}  // namespace calcola
