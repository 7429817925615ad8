#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace calcola {

// The offset from UTC, in seconds east, that a time-zone file (the TZif
// format of the system's zone database, version 2 or later) gives for the
// moment `utc_seconds`, chosen as the C library chooses it: the type of the
// last transition at or before the moment; before the first transition, or
// without any, the first standard-time type; after the last, the zone's own
// rule at the file's end when it is a fixed offset, or the last type where
// there is no rule. None where the file does not decide so plainly (a rule
// with daylight saving time after the last transition, leap seconds, a
// version 1 file, anything malformed): the C library's own conversion
// decides there. Pure: the file's bytes in, no system call.
std::optional<std::int32_t> zone_file_offset(std::span<const std::uint8_t> file, std::int64_t utc_seconds);

// The largest zone file read (the database's largest is under 4 KB); a
// larger one is left to the C library.
inline constexpr std::size_t largest_zone_file = 4096;

}  // namespace calcola
