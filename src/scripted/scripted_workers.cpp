/*
 * Passes calls on to the pool while counting shares and releases, and backs that pool with
 * std::thread objects.
 */
#include "scripted/scripted_workers.hpp"

#include <algorithm>
#include <system_error>

namespace calcola {

void ScriptedWorkers::get_ready(unsigned count) {
    // Going from 1 ready to 3 releases the pool first, without counting in releases_; asking for 2
    // later keeps ready_ at 3.
    if (count > ready_) pool_.release();
    ready_ = std::max(ready_, count);
    pool_.get_ready(count);
}

unsigned ScriptedWorkers::start(SharedWork& work, unsigned count) {
    const unsigned shares = pool_.start(work, count);
    shares_started_ += shares;
    return shares;
}

void ScriptedWorkers::release() {
    ++releases_;
    ready_ = 0;
    pool_.release();
}

unsigned ScriptedWorkers::PlainThreads::make_room(unsigned count) {
    // Destroying a joinable std::thread terminates the program, so earlier ones must be joined
    // before this.
    threads_.clear();
    threads_.resize(std::min(count, limit_));
    return static_cast<unsigned>(threads_.size());
}

bool ScriptedWorkers::PlainThreads::create(unsigned index, Body body, void* argument) {
    try {
        threads_[index] = std::thread(body, argument);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

}  // namespace calcola
