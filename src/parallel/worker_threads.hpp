#pragma once

namespace calcola {

// Work that can be shared out among threads: the caller runs one share
// itself and hands the others to workers. A share may find nothing left to
// do (the work is claimed piece by piece), so it does not matter how many of
// the shares handed out ever start.
class SharedWork {
  public:
    // Runs one share; `share` is 0 for the caller's and 1 .. count for the
    // workers', each number given once per start.
    virtual void run_share(unsigned share) = 0;

  protected:
    ~SharedWork() = default;
};

// The threads that a host's compute services keep for work shared out over
// the processor cores (ProcessorCores): each worker placed on an allowed core
// of its own, one that was idle when the workers were made ready where there
// are such, with a stack of a size the host knows (ThreadPool). A host
// without threads has no workers: get_ready does nothing, start hands out no
// share, and the work runs on the caller alone.
class WorkerThreads {
  public:
    virtual ~WorkerThreads() = default;

    // Makes `count` workers ready ahead of the work, so that none is created
    // on its path; returns at once, the workers come up meanwhile. Asking for
    // fewer than are ready keeps the others.
    virtual void get_ready(unsigned count) = 0;
    // Hands the shares 1 .. n of `work` to ready workers, one each, and
    // returns n: at most `count`, fewer when fewer workers could be had.
    virtual unsigned start(SharedWork& work, unsigned count) = 0;
    // Once the caller's own share has returned: takes back every share not
    // yet begun and waits for those begun to return. The work may then go.
    virtual void finish() = 0;
    // The workers are not needed any more: they end, without being waited
    // for here.
    virtual void release() = 0;
};

// The workers of a host without threads: none.
class NoWorkerThreads final : public WorkerThreads {
  public:
    void get_ready(unsigned) override {}
    unsigned start(SharedWork&, unsigned) override { return 0; }
    void finish() override {}
    void release() override {}
};

}  // namespace calcola
