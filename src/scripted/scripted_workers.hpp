#pragma once

#include <thread>
#include <vector>

#include "parallel/compute_services.hpp"
#include "parallel/thread_placement.hpp"
#include "parallel/thread_pool.hpp"

namespace calcola {

// The hosts' thread pool for tests, over plain threads: as many workers as
// asked for up to a fixed number whatever the machine, none ever taken to
// have started late, so that a test shares the work out the same way
// everywhere. Asked for more workers than are ready, it makes them ready
// anew (the program asks once for each pool). With a limit of 0 there are
// none, as on a host without threads.
class ScriptedWorkers final : public WorkerThreads {
  public:
    explicit ScriptedWorkers(unsigned limit) : placement_(limit) {}

    void get_ready(unsigned count) override;
    unsigned start(SharedWork& work, unsigned count) override;
    void finish() override { pool_.finish(); }
    void release() override;

    // Record
    unsigned shares_started() const { return shares_started_; }  // handed out, over every start
    int releases() const { return releases_; }

  private:
    // Each worker a std::thread, placed nowhere in particular.
    class PlainThreads final : public ThreadPlacement {
      public:
        explicit PlainThreads(unsigned limit) : limit_(limit) {}
        unsigned make_room(unsigned count) override;
        bool create(unsigned index, Body body, void* argument) override;
        void set_free() override {}
        void join(unsigned index) override { threads_[index].join(); }

      private:
        unsigned limit_;
        std::vector<std::thread> threads_;
    };

    // However busy the machine running the tests, no worker counts as late.
    static constexpr std::int64_t never_late = std::int64_t{3600} * 1'000'000'000;

    PlainThreads placement_;
    ThreadPool pool_{placement_, never_late};
    unsigned ready_ = 0;
    unsigned shares_started_ = 0;
    int releases_ = 0;
};

// The compute services of the scripted host: enough cores for the
// evaluation to share out a large request, and three workers.
class ScriptedCompute final : public ComputeServices {
  public:
    ProcessorCores processor_cores() override { return {4, 4}; }
    ScriptedWorkers& worker_threads() override { return workers_; }

  private:
    ScriptedWorkers workers_{3};
};

}  // namespace calcola
