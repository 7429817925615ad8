#pragma once

#include <ctime>

#include "console/time_of_day.hpp"

namespace calcola {

// The local time of day from the system's real-time clock, as the C
// library's localtime gives it.
TimeOfDay local_time_of_day();
// The same for the moment `now` of the real-time clock.
TimeOfDay local_time_of_day_at(const timespec& now);

// Sleeps this long, resuming after any signal handler that interrupts it.
void sleep_milliseconds(int milliseconds);

}  // namespace calcola
