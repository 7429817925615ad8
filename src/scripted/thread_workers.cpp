/*
 * Runs each share on a thread of its own; finish joins the threads and empties the list, whose
 * size the next start takes as its count.
 */
#include "scripted/thread_workers.hpp"

#include <algorithm>

namespace calcola {

unsigned ThreadWorkers::start(SharedWork& work, unsigned count) {
    const unsigned shares = std::min(count, limit_);
    for (unsigned share = 1; share <= shares; ++share) {
        try {
            threads_.emplace_back([&work, share] { work.run_share(share); });
        } catch (...) {
            // The shares already started go on, and start reports just those.
            break;
        }
    }
    const auto started = static_cast<unsigned>(threads_.size());
    shares_started_ += started;
    return started;
}

void ThreadWorkers::finish() {
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
}

}  // namespace calcola
