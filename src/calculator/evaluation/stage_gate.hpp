#pragma once

#include <atomic>
#include <limits>

// WebAssembly without its atomics runs a single thread: no stage ever waits
// for another there, and the standard library's sleeping waits and wakes,
// which would ask the system for a clock, are left out.
#if defined(__wasm__) && !defined(__wasm_atomics__)
#define CALCOLA_ONE_THREAD_TARGET 1
#endif

namespace calcola {

// How far one stage has come: the highest digit-array index whose final
// value for that stage is written; 0 before it has finished any. A cache
// line of its own, as another core reads it.
struct alignas(64) StageProgress {
    std::atomic<int> finished{0};
};

// The two neighbours of one stage (a run of blocks of pairs on one thread)
// in the wavefront. A stage may read an element only once the stage before
// it has finished that element, and it announces the elements that it has
// finished to the stage after it. Without an upstream (the first stage, or
// a single thread) waiting is free; without an own counter publishing is.
//
// A wait spins only for about the time a neighbour takes to finish a short
// round, then sleeps until the upstream publishes: a stage whose upstream
// has been held up, or shares its core, takes no processor time meanwhile.
class StageGate {
  public:
    StageGate() = default;
    StageGate(const StageProgress* upstream, StageProgress* own) : upstream_(upstream), own_(own) {}

    // Returns once the upstream stage has finished digit-array index
    // `index`, with the highest index that it is known to have finished
    // (the largest int when there is no upstream).
    int wait_until_finished(int index) {
        if (upstream_ == nullptr) return std::numeric_limits<int>::max();
        for (int spin = 0; seen_ < index && spin < spin_limit; ++spin) {
            if (spin > 0) pause();
            seen_ = upstream_->finished.load(std::memory_order_acquire);
        }
        while (seen_ < index) {
#ifndef CALCOLA_ONE_THREAD_TARGET
            upstream_->finished.wait(seen_, std::memory_order_acquire);
#endif
            seen_ = upstream_->finished.load(std::memory_order_acquire);
        }
        return seen_;
    }

    // Announces that this stage has finished every index up to `index`,
    // waking the downstream stage if it sleeps.
    void publish_finished(int index) {
        if (own_ == nullptr) return;
        own_->finished.store(index, std::memory_order_release);
#ifndef CALCOLA_ONE_THREAD_TARGET
        own_->finished.notify_one();
#endif
    }

  private:
    // About 50 µs of pauses.
    static constexpr int spin_limit = 2048;

    static void pause() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }

    const StageProgress* upstream_ = nullptr;
    StageProgress* own_ = nullptr;
    int seen_ = 0;  // the upstream's progress as last read
};

}  // namespace calcola
