#include "posix/streams/zone_file.hpp"

#include <string_view>

namespace calcola {
namespace {

// A TZif header: the magic, the version, 15 reserved bytes and six counts.
constexpr std::size_t header_size = 44;
constexpr std::size_t type_size = 6;  // offset (4), daylight saving time (1), abbreviation index (1)

struct Counts {
    std::uint32_t ut_indicators, standard_indicators, leap_seconds, transitions, types, characters;
};

// Big-endian whole numbers, assembled byte by byte whatever the machine's
// byte order.
std::uint64_t unsigned_at(std::span<const std::uint8_t> bytes, std::size_t at, int width) {
    std::uint64_t value = 0;
    for (int i = 0; i < width; ++i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

std::int64_t signed_at(std::span<const std::uint8_t> bytes, std::size_t at, int width) {
    const std::uint64_t value = unsigned_at(bytes, at, width);
    const std::uint64_t sign = std::uint64_t{1} << (8 * width - 1);
    return value >= sign ? -static_cast<std::int64_t>(2 * sign - value) : static_cast<std::int64_t>(value);
}

// The header at `at`, with the version's character; none where there is none.
std::optional<Counts> header_at(std::span<const std::uint8_t> file, std::size_t at, char& version) {
    if (file.size() < at + header_size || unsigned_at(file, at, 4) != 0x545A6966) return std::nullopt;  // "TZif"
    version = static_cast<char>(file[at + 4]);
    const auto count = [&](int i) { return static_cast<std::uint32_t>(unsigned_at(file, at + 20 + 4 * i, 4)); };
    return Counts{count(0), count(1), count(2), count(3), count(4), count(5)};
}

// The bytes of a data block whose transition times are `time_width` wide.
std::uint64_t block_size(const Counts& c, int time_width) {
    return std::uint64_t{c.transitions} * (time_width + 1) + std::uint64_t{c.types} * type_size + c.characters +
           std::uint64_t{c.leap_seconds} * (time_width + 4) + c.standard_indicators + c.ut_indicators;
}

// The offset of a fixed rule ("UTC0", "JST-9", "<+0330>-3:30"), seconds
// east; none for a rule with daylight saving time or one not read here.
std::optional<std::int32_t> fixed_rule_offset(std::string_view rule) {
    std::size_t at = 0;
    if (!rule.empty() && rule[0] == '<') {
        at = rule.find('>');
        if (at == std::string_view::npos) return std::nullopt;
        ++at;
    } else {
        while (at < rule.size() && ((rule[at] >= 'A' && rule[at] <= 'Z') || (rule[at] >= 'a' && rule[at] <= 'z'))) ++at;
        if (at < 3) return std::nullopt;
    }
    int sign = -1;  // the rule counts hours west
    if (at < rule.size() && (rule[at] == '+' || rule[at] == '-')) sign = rule[at++] == '-' ? 1 : -1;
    std::int32_t seconds = 0;
    for (int field = 0, scale = 3600; field < 3 && at < rule.size(); ++field, scale /= 60) {
        if (field > 0 && rule[at++] != ':') return std::nullopt;
        int value = 0, digits = 0;
        for (; at < rule.size() && rule[at] >= '0' && rule[at] <= '9' && digits < 3; ++at, ++digits)
            value = value * 10 + (rule[at] - '0');
        if (digits == 0) return std::nullopt;
        seconds += value * scale;
    }
    if (at != rule.size() || seconds > 25 * 3600) return std::nullopt;  // a second name: daylight saving time
    return sign * seconds;
}

}  // namespace

std::optional<std::int32_t> zone_file_offset(std::span<const std::uint8_t> file, std::int64_t utc_seconds) {
    char version = 0;
    const std::optional<Counts> first = header_at(file, 0, version);
    if (!first || version < '2') return std::nullopt;
    const std::uint64_t second_at = header_size + block_size(*first, 4);
    if (second_at > file.size()) return std::nullopt;
    const std::optional<Counts> c = header_at(file, static_cast<std::size_t>(second_at), version);
    const std::uint64_t data = second_at + header_size;
    if (!c || c->types == 0 || c->leap_seconds != 0 || data + block_size(*c, 8) > file.size()) return std::nullopt;
    const std::size_t times = static_cast<std::size_t>(data);
    const std::size_t indices = times + 8 * std::size_t{c->transitions};
    const std::size_t types = indices + c->transitions;
    const std::size_t footer = static_cast<std::size_t>(data + block_size(*c, 8));

    const std::uint32_t n = c->transitions;
    for (std::uint32_t i = 0; i < n; ++i) {
        if (file[indices + i] >= c->types) return std::nullopt;  // a file the C library refuses
    }
    std::uint32_t type = 0;
    if (n == 0 || utc_seconds < signed_at(file, times, 8)) {
        // Before any transition: the first standard-time type (or the first).
        while (type < c->types && file[types + type_size * type + 4] != 0) ++type;
        if (type == c->types) type = 0;
    } else if (utc_seconds >= signed_at(file, times + 8 * (n - 1), 8)) {
        // After the last: the rule at the end of the file, where there is one.
        const std::string_view rest(reinterpret_cast<const char*>(file.data()) + footer, file.size() - footer);
        const std::size_t end = rest.size() > 1 && rest[0] == '\n' ? rest.find('\n', 1) : std::string_view::npos;
        if (end == std::string_view::npos) return std::nullopt;
        if (end > 1) return fixed_rule_offset(rest.substr(1, end - 1));
        type = file[indices + n - 1];
    } else {
        std::uint32_t low = 0, high = n - 1;  // times[low] <= utc_seconds < times[high]
        while (high - low > 1) {
            const std::uint32_t middle = low + (high - low) / 2;
            (signed_at(file, times + 8 * std::size_t{middle}, 8) <= utc_seconds ? low : high) = middle;
        }
        type = file[indices + low];
    }
    return static_cast<std::int32_t>(signed_at(file, types + type_size * type, 4));
}

}  // namespace calcola
