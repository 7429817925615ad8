#include "posix/streams/system_clock.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "posix/streams/zone_file.hpp"

namespace calcola {
namespace {

constexpr std::int64_t seconds_per_day = 86400;

// The system's zone file read whole into `room`: its bytes, or none where
// it cannot be read or does not fit.
std::optional<std::span<const std::uint8_t>> read_zone_file(std::span<std::uint8_t> room) {
    const int fd = ::open("/etc/localtime", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    const ssize_t got = ::read(fd, room.data(), room.size());
    ::close(fd);
    if (got <= 0 || static_cast<std::size_t>(got) == room.size()) return std::nullopt;  // possibly cut short
    return room.first(static_cast<std::size_t>(got));
}

// The offset east of UTC at `utc_seconds` from the system's zone file, read
// by the program itself where no TZ names another zone; none where the file
// cannot be read or does not decide plainly. The C library would read the
// same file through its streams and its zone parser, whose pages and reads
// cost a short run as much as the rest of its clock; it decides wherever
// this does not. A zone without daylight saving time fits the room on the
// stack; one with it, in the larger room kept for it (only the
// calculator's thread reads the clock).
std::optional<std::int32_t> system_zone_offset(std::int64_t utc_seconds) {
    if (std::getenv("TZ") != nullptr) return std::nullopt;
    std::uint8_t small_room[512];
    std::optional<std::span<const std::uint8_t>> file = read_zone_file(small_room);
    if (!file) {
        static std::uint8_t large_room[largest_zone_file];
        file = read_zone_file(large_room);
    }
    if (!file) return std::nullopt;
    return zone_file_offset(*file, utc_seconds);
}

}  // namespace

TimeOfDay local_time_of_day_at(const timespec& now) {
    const int hundredths = static_cast<int>(now.tv_nsec / 10'000'000);
    if (const std::optional<std::int32_t> offset = system_zone_offset(now.tv_sec)) {
        const std::int64_t local = now.tv_sec + *offset;
        const int second_of_day = static_cast<int>((local % seconds_per_day + seconds_per_day) % seconds_per_day);
        return {second_of_day / 3600, second_of_day / 60 % 60, second_of_day % 60, hundredths};
    }
    tm local{};
    ::localtime_r(&now.tv_sec, &local);
    // A leap second reads as the second before it.
    return {local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), hundredths};
}

TimeOfDay local_time_of_day() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return local_time_of_day_at(now);
}

void sleep_milliseconds(int milliseconds) {
    timespec remaining{milliseconds / 1000, (milliseconds % 1000) * 1'000'000L};
    while (::nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {}
}

}  // namespace calcola
