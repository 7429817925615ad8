#include "parallel/thread_pool.hpp"

#include <algorithm>
#include <chrono>

namespace calcola {
namespace {

// About 0.3 ms of pauses before a new worker sleeps: long enough that work
// which follows the request at once finds its workers awake, short enough
// to cost little where it does not.
constexpr int spin_limit = 12000;

std::int64_t steady_ns() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
}

void pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

ThreadPool::~ThreadPool() { end_workers(); }

void ThreadPool::get_ready(unsigned count) {
    if (closing_.load()) end_workers();
    if (slots_ != nullptr || count == 0) return;  // ready already, with what could be had
    slot_count_ = placement_.make_room(count);
    slots_.reset(new Slot[slot_count_]);
    first_generation_ = generation_.load();
    next_slot_.store(0);
    for (unsigned i = 0; i < slot_count_; ++i) slots_[i].pool = this;
    // The caller creates the first (each creation costs its creator tens of
    // microseconds, the first of the process twice as many), the workers
    // the rest.
    create_next();
}

// The next slot not yet taken, created where the placement puts it. Every
// worker creates two as it starts, whichever are left, so that a worker that
// starts late holds up no others.
void ThreadPool::create_next() {
    const unsigned index = next_slot_.fetch_add(1);
    if (index >= slot_count_) return;
    Slot& slot = slots_[index];
    SlotState expected = SlotState::empty;
    if (!slot.state.compare_exchange_strong(expected, SlotState::creating)) return;
    slot.created_at = steady_ns();
    const bool made = placement_.create(index, worker_main, &slot);
    slot.state.store(made ? SlotState::created : SlotState::failed);
    slot.state.notify_all();
}

void ThreadPool::worker_main(void* slot_pointer) {
    Slot& slot = *static_cast<Slot*>(slot_pointer);
    slot.pool->serve(slot);
}

void ThreadPool::serve(Slot& slot) {
    const bool late = steady_ns() - slot.created_at > late_after_ns_;
    // Placed for a prompt start; from now on the scheduler may move it to
    // any allowed core, as it does when it wakes a worker that slept.
    placement_.set_free();
    create_next();
    create_next();
    unsigned seen = first_generation_;
    // Only the wait for the first work spins: the work follows the request
    // at once, and what follows a share is a long while away or the release.
    for (int spin = 0; generation_.load() == seen && spin < spin_limit; ++spin) pause();
    for (;;) {
        generation_.wait(seen);
        if (closing_.load()) return;
        seen = generation_.load();
        if (late) continue;
        // Counted as active before the ticket is taken, so that finish()
        // never misses a share that has begun.
        active_.fetch_add(1);
        int ticket = tickets_.load();
        while (ticket > 0 && !tickets_.compare_exchange_weak(ticket, ticket - 1)) {}
        if (ticket > 0) work_.load()->run_share(static_cast<unsigned>(ticket));
        if (active_.fetch_sub(1) == 1) active_.notify_all();
    }
}

unsigned ThreadPool::start(SharedWork& work, unsigned count) {
    const unsigned shares = std::min(count, slot_count_);
    if (shares == 0) return 0;
    work_.store(&work);
    tickets_.store(static_cast<int>(shares));
    generation_.fetch_add(1);
    generation_.notify_all();
    return shares;
}

void ThreadPool::finish() {
    tickets_.store(0);
    for (int spin = 0; active_.load() != 0 && spin < spin_limit; ++spin) pause();
    for (int active = active_.load(); active != 0; active = active_.load()) active_.wait(active);
    work_.store(nullptr);
}

void ThreadPool::release() {
    // With no worker made ready there is nobody to wake: the wake itself
    // would take the waiting threads' table into memory.
    if (slots_ == nullptr) return;
    closing_.store(true);
    generation_.fetch_add(1);
    generation_.notify_all();
}

// Every worker that was created ends and is joined; a creation still under
// way is waited for first, and none starts after this.
void ThreadPool::end_workers() {
    release();
    next_slot_.store(slot_count_);
    for (unsigned i = 0; i < slot_count_; ++i) {
        Slot& slot = slots_[i];
        SlotState state = SlotState::empty;
        if (slot.state.compare_exchange_strong(state, SlotState::failed)) continue;
        while (state == SlotState::creating) {
            slot.state.wait(SlotState::creating);
            state = slot.state.load();
        }
        if (state == SlotState::created) placement_.join(i);
    }
    slots_.reset();
    slot_count_ = 0;
    closing_.store(false);
}

}  // namespace calcola
