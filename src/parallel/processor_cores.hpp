#pragma once

namespace calcola {

// The processor cores that work may be shared out to: those the process may
// run on (its CPU affinity: taskset, a container), and of them those that
// other work leaves idle, the caller's own counted among them, as far as the
// host can tell when asked (core by core, or from the machine's runnable
// threads). Both at least 1; the second a snapshot that says nothing of the
// next milliseconds.
struct ProcessorCores {
    unsigned allowed = 1;
    unsigned idle = 1;
};

}  // namespace calcola
