#pragma once

#include <atomic>
#include <thread>

namespace calcola {

// How far one stage has come: the highest digit-array index whose final
// value for that stage is written; 0 before it has finished any. A cache
// line of its own, as another core polls it.
struct alignas(64) StageProgress {
    std::atomic<int> finished{0};
};

// The two neighbours of one stage (a run of blocks of passes on one thread)
// in the wavefront. A stage may read an element only once the stage before
// it has finished that element, and it announces the elements that it has
// finished to the stage after it. Without an upstream (the first stage, or
// a single thread) waiting is free; without an own counter publishing is.
class StageGate {
  public:
    StageGate() = default;
    StageGate(const StageProgress* upstream, StageProgress* own) : upstream_(upstream), own_(own) {}

    // Returns once the upstream stage has finished digit-array index `index`.
    void wait_until_finished(int index) {
        if (upstream_ == nullptr) return;
        for (unsigned spins = 0; seen_ < index; ++spins) {
            if (spins > 0) pause(spins);
            seen_ = upstream_->finished.load(std::memory_order_acquire);
        }
    }

    // Announces that this stage has finished every index up to `index`.
    void publish_finished(int index) {
        if (own_ != nullptr) own_->finished.store(index, std::memory_order_release);
    }

  private:
    // A short spin keeps the hand-over between neighbours fast; after that
    // the thread gives its core away, so that more threads than free cores
    // slow the evaluation down instead of stalling it.
    static void pause(unsigned spins) {
        if (spins < 256) {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        } else {
            std::this_thread::yield();
        }
    }

    const StageProgress* upstream_ = nullptr;
    StageProgress* own_ = nullptr;
    int seen_ = 0;  // the upstream's progress as last read
};

}  // namespace calcola
