#pragma once

namespace calcola {

// The process ended at once with `exit_status`, once everything it writes
// has been sent: its own output channels flushed (the host's hand_back),
// nothing held in the C library's streams. The static destructors and the
// libraries' exit handlers are not run: they would only give back to the
// system what the end of the process gives back anyway (the workers, asleep
// or released, end with it), and on a short run they cost about as much as
// the run's own start. A build with the leak checker checks for leaks first.
[[noreturn]] void end_process(int exit_status);

}  // namespace calcola
