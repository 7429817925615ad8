#pragma once

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "console/worker_threads.hpp"
#include "posix/core_counts.hpp"

namespace calcola {

// The POSIX host's workers (WorkerThreads). Each is a thread with a stack
// of `stack_size`, whatever the stack limit of the process (which is what
// new threads get by default), created on the core it is placed on (the
// idle ones first, CoreWatch): a new thread left to the scheduler starts on
// its creator's core and may wait there for a scheduler tick. Once started
// it may run on any allowed core, so that the scheduler can move it when it
// wakes it or when other work comes to its core. The caller creates the
// first two workers; every worker creates the next two not yet created as
// it starts (a tree, so that the workers come up in a few creation times),
// then waits for work: spinning for a short while the first time, sleeping
// until work or the release comes after that.
//
// A worker that the scheduler starts late (its core busy with other work)
// takes no share: it would hold up every stage after its own each time the
// other work took the core back.
class WorkerPool final : public WorkerThreads {
  public:
    static constexpr std::size_t stack_size = 128 * 1024;
    // A worker that starts this much later than it was created found its
    // core busy.
    static constexpr std::int64_t late_start_ns = 1'000'000;

    // `late_after_ns`: how late a start may be; tests on a loaded machine
    // give more.
    explicit WorkerPool(const CoreWatch& cores, std::int64_t late_after_ns = late_start_ns)
        : cores_(cores), late_after_ns_(late_after_ns) {}
    ~WorkerPool() override;
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void get_ready(unsigned count) override;
    unsigned start(SharedWork& work, unsigned count) override;
    void finish() override;
    void release() override;

  private:
    enum class SlotState : int { empty, creating, created, failed };
    struct Slot {
        std::atomic<SlotState> state{SlotState::empty};
        pthread_t thread{};
        int core = -1;
        std::int64_t created_at = 0;  // steady clock, ns
        WorkerPool* pool = nullptr;
    };

    static void* worker_main(void* slot);
    void create_next();
    void serve(Slot& slot);
    void end_workers();

    const CoreWatch& cores_;
    std::int64_t late_after_ns_;
    std::unique_ptr<Slot[]> slots_;
    unsigned slot_count_ = 0;
    std::atomic<unsigned> next_slot_{0};
    cpu_set_t allowed_{};
    std::atomic<unsigned> generation_{0};
    unsigned first_generation_ = 0;  // the generation the current workers were made ready in
    std::atomic<bool> closing_{false};
    std::atomic<int> tickets_{0};
    std::atomic<int> active_{0};
    std::atomic<SharedWork*> work_{nullptr};
};

}  // namespace calcola
