#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "parallel/thread_placement.hpp"
#include "parallel/worker_threads.hpp"

namespace calcola {

// The workers of the hosts that have threads (WorkerThreads), over the
// host's placement (ThreadPlacement), which says where each worker's thread
// is created and how. The caller creates the first two workers; every
// worker creates the next two not yet created as it starts (a tree, so that
// the workers come up in a few creation times), is then set free to run on
// any allowed core, so that the scheduler can move it when it wakes it or
// when other work comes to its core, and waits for work: spinning for a
// short while the first time, sleeping until work or the release comes
// after that.
//
// A worker that the scheduler starts late (its core busy with other work)
// takes no share: it would hold up every stage after its own each time the
// other work took the core back.
class ThreadPool final : public WorkerThreads {
  public:
    // A worker that starts this much later than it was created found its
    // core busy.
    static constexpr std::int64_t late_start_ns = 1'000'000;

    // `late_after_ns`: how late a start may be; tests on a loaded machine
    // give more.
    explicit ThreadPool(ThreadPlacement& placement, std::int64_t late_after_ns = late_start_ns)
        : placement_(placement), late_after_ns_(late_after_ns) {}
    ~ThreadPool() override;
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    void get_ready(unsigned count) override;
    unsigned start(SharedWork& work, unsigned count) override;
    void finish() override;
    void release() override;

  private:
    enum class SlotState : int { empty, creating, created, failed };
    struct Slot {
        std::atomic<SlotState> state{SlotState::empty};
        std::int64_t created_at = 0;  // steady clock, ns
        ThreadPool* pool = nullptr;
    };

    static void worker_main(void* slot);
    void create_next();
    void serve(Slot& slot);
    void end_workers();

    ThreadPlacement& placement_;
    std::int64_t late_after_ns_;
    std::unique_ptr<Slot[]> slots_;
    unsigned slot_count_ = 0;
    std::atomic<unsigned> next_slot_{0};
    std::atomic<unsigned> generation_{0};
    unsigned first_generation_ = 0;  // the generation the current workers were made ready in
    std::atomic<bool> closing_{false};
    std::atomic<int> tickets_{0};
    std::atomic<int> active_{0};
    std::atomic<SharedWork*> work_{nullptr};
};

}  // namespace calcola
