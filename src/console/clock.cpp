#include "console/clock.hpp"

#include "console/host.hpp"

namespace calcola {

float clock_value(const TimeOfDay& time) {
    const long hundredths =
        ((static_cast<long>(time.hours) * 60 + time.minutes) * 60 + time.seconds) * 100 + time.hundredths;
    // The quotient rounded to a double lies within 2^-53 of the exact one,
    // while a quotient of hundredths is never nearer than about 2^-31
    // (relative) to a point halfway between two floats unless it is one; so
    // rounding the double to float gives the float nearest the exact value.
    return static_cast<float>(static_cast<double>(hundredths) / 100.0);
}

float clock_seconds(Host& host) { return clock_value(host.time_of_day()); }

}  // namespace calcola
