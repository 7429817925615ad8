#pragma once

#include "console/time_of_day.hpp"

namespace calcola {

class Host;

// Seconds since midnight, with hundredths, as a single-precision value:
// the count of hundredths divided by 100 and rounded to the nearest float.
float clock_value(const TimeOfDay& time);

float clock_seconds(Host& host);

}  // namespace calcola
