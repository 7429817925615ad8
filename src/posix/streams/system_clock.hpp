#pragma once

#include "console/time_of_day.hpp"

namespace calcola {

// The local time of day from the system's real-time clock.
TimeOfDay local_time_of_day();

// Sleeps this long, resuming after any signal handler that interrupts it.
void sleep_milliseconds(int milliseconds);

}  // namespace calcola
