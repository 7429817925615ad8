#pragma once

namespace calcola {

// The processor cores that work may be shared out to: those the process may
// run on (its CPU affinity: taskset, a container), and of them those that no
// other runnable thread of the machine wants at the moment asked. Both at
// least 1; the second a snapshot that says nothing of the next milliseconds.
struct ProcessorCores {
    unsigned allowed = 1;
    unsigned idle = 1;
};

}  // namespace calcola
