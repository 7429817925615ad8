#pragma once

#include <thread>
#include <vector>

#include "console/worker_threads.hpp"

namespace calcola {

// Workers for tests: a plain thread for each share, created when the work
// starts and joined when it finishes, up to a fixed number whatever the
// machine, so that a test shares the work out the same way everywhere.
// With a limit of 0 there are none, as on a host without threads.
class ThreadWorkers final : public WorkerThreads {
  public:
    explicit ThreadWorkers(unsigned limit) : limit_(limit) {}
    ~ThreadWorkers() override { finish(); }

    void get_ready(unsigned count) override { ready_asked_ = count; }
    unsigned start(SharedWork& work, unsigned count) override;
    void finish() override;
    void release() override { ++releases_; }

    // Record
    unsigned ready_asked() const { return ready_asked_; }        // the last get_ready
    unsigned shares_started() const { return shares_started_; }  // over every start
    int releases() const { return releases_; }

  private:
    unsigned limit_;
    std::vector<std::thread> threads_;
    unsigned ready_asked_ = 0;
    unsigned shares_started_ = 0;
    int releases_ = 0;
};

}  // namespace calcola
