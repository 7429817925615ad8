#pragma once

#include <pthread.h>
#include <sched.h>

#include <cstddef>
#include <memory>

#include "parallel/thread_placement.hpp"
#include "posix/threads/core_counts.hpp"

namespace calcola {

// The POSIX host's placement of the workers (ThreadPlacement): each is a
// thread with a stack of `stack_size`, whatever the stack limit of the
// process (which is what new threads get by default), created on the core
// it is placed on, the idle ones first (CoreWatch): a new thread left to the
// scheduler starts on its creator's core and may wait there for a scheduler
// tick. Set free, it may run on any core the process may use.
class CorePlacement final : public ThreadPlacement {
  public:
    static constexpr std::size_t stack_size = 128 * 1024;

    explicit CorePlacement(const CoreWatch& cores) : cores_(cores) {}

    unsigned make_room(unsigned count) override;
    bool create(unsigned index, Body body, void* argument) override;
    void set_free() override;
    void join(unsigned index) override;

  private:
    struct Worker {
        pthread_t thread{};
        int core = -1;
        Body body = nullptr;
        void* argument = nullptr;
    };
    static void* start(void* worker);

    const CoreWatch& cores_;
    std::unique_ptr<Worker[]> workers_;
    cpu_set_t allowed_{};
};

}  // namespace calcola
