/*
 * Starts each worker pinned to the core chosen for it and later lets it roam. make_room sizes the
 * slots and must come first; create fills one slot and starts its thread. set_free acts on
 * whichever thread calls it, so a worker has to call it itself.
 */
#include "posix/threads/core_placement.hpp"

#include <vector>

namespace calcola {

unsigned CorePlacement::make_room(unsigned count) {
    const std::vector<int> cores = cores_.cores_for_workers(count);
    // Drops the earlier slots with their thread handles, so earlier workers must be joined by now.
    workers_.reset(new Worker[cores.size()]);
    for (std::size_t i = 0; i < cores.size(); ++i) workers_[i].core = cores[i];
    CPU_ZERO(&allowed_);
    for (const int core : allowed_cores()) CPU_SET(core, &allowed_);
    return static_cast<unsigned>(cores.size());
}

bool CorePlacement::create(unsigned index, Body body, void* argument) {
    Worker& worker = workers_[index];
    worker.body = body;
    worker.argument = argument;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    cpu_set_t core;
    CPU_ZERO(&core);
    CPU_SET(worker.core, &core);
    // The thread is made last, so false means that none runs and this index must not be joined.
    const bool made = pthread_attr_setstacksize(&attributes, stack_size) == 0 &&
                      pthread_attr_setaffinity_np(&attributes, sizeof core, &core) == 0 &&
                      pthread_create(&worker.thread, &attributes, start, &worker) == 0;
    pthread_attr_destroy(&attributes);
    return made;
}

void* CorePlacement::start(void* worker_pointer) {
    const Worker& worker = *static_cast<const Worker*>(worker_pointer);
    worker.body(worker.argument);
    return nullptr;
}

void CorePlacement::set_free() { pthread_setaffinity_np(pthread_self(), sizeof allowed_, &allowed_); }

void CorePlacement::join(unsigned index) { pthread_join(workers_[index].thread, nullptr); }

}  // namespace calcola
