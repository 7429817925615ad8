/*
 * Reads the local wall clock to hundredths of a second and sleeps for whole milliseconds.
 */
#include "posix/streams/system_clock.hpp"

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace calcola {

TimeOfDay local_time_of_day() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    ::localtime_r(&now.tv_sec, &local);
    // A leap second reads as the second before it.
    return {local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), static_cast<int>(now.tv_nsec / 10'000'000)};
}

void sleep_milliseconds(int milliseconds) {
    // 1,500 ms becomes 1 s and 500,000,000 ns, as the nanoseconds must stay below one second.
    timespec remaining{milliseconds / 1000, (milliseconds % 1000) * 1'000'000L};
    // An interrupted sleep leaves the unslept time in remaining, so signals do not restart the
    // full pause.
    while (::nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {}
}

}  // namespace calcola
