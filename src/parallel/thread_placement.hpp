#pragma once

namespace calcola {

// The host's part of a thread pool (ThreadPool): where each worker runs and
// how its thread comes to be and ends. The POSIX host creates each worker on
// an allowed core of its own with a small stack; tests create plain threads.
// The pool numbers its workers from 0 and calls each function below for a
// number only after make_room has made room for it.
class ThreadPlacement {
  public:
    using Body = void (*)(void* argument);

    // Room for up to `count` workers; returns how many can be placed, at
    // most `count` (one for each core they may be placed on). Called only
    // while no thread of the workers before runs.
    virtual unsigned make_room(unsigned count) = 0;
    // Creates the thread of worker `index`, where it is placed, to run
    // body(argument); false when no thread could be had. Called once for
    // each worker, from any thread; it takes no memory.
    virtual bool create(unsigned index, Body body, void* argument) = 0;
    // Called by each worker on its own thread as it starts: placed for a
    // prompt start, it may now run on any core the process may use.
    virtual void set_free() = 0;
    // Waits for the thread of worker `index`, created, to return.
    virtual void join(unsigned index) = 0;

  protected:
    ~ThreadPlacement() = default;
};

}  // namespace calcola
