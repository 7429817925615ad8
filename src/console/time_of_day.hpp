#pragma once

namespace calcola {

// The time of day as a clock shows it.
struct TimeOfDay {
    int hours = 0;       // 0 .. 23
    int minutes = 0;     // 0 .. 59
    int seconds = 0;     // 0 .. 59
    int hundredths = 0;  // 0 .. 99
};

}  // namespace calcola
