#pragma once

namespace calcola {

// Waits until `fd` has something to read (or has hung up), a signal has
// woken the program, or `timeout_milliseconds` have passed (-1: no limit).
// A negative `fd` waits for the signal or the timeout alone. True when `fd`
// is readable.
bool wait_until_readable(int fd, int timeout_milliseconds);

}  // namespace calcola
