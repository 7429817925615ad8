#pragma once

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace calcola::fuzz {

// A decimal entry read by the written rules alone: blanks anywhere, a sign,
// digits with one point, an exponent letter E or D with a sign and digits,
// a suffix, blanks, the end. Nothing else is an entry this reader accepts.
struct DecimalEntry {
    bool negative = false;
    std::string digits;            // as typed, the point left out
    std::size_t before_point = 0;  // how many of them stand before the point
    bool has_point = false;
    bool has_exponent = false;
    long exponent = 0;  // capped at 32767 either way, as read
    char suffix = 0;    // 0, '#', '!', '%' or '&'
};

inline std::optional<DecimalEntry> read_decimal_entry(std::string_view entry) {
    DecimalEntry read;
    std::size_t at = 0;
    const auto skip_blanks = [&] {
        while (at < entry.size() && entry[at] == ' ') ++at;
    };
    skip_blanks();
    if (at < entry.size() && entry[at] == '&') return std::nullopt;  // the other form
    if (at < entry.size() && (entry[at] == '+' || entry[at] == '-')) read.negative = entry[at++] == '-';
    for (skip_blanks(); at < entry.size(); skip_blanks()) {
        const char c = entry[at];
        if (c >= '0' && c <= '9') {
            read.digits += c;
            if (!read.has_point) ++read.before_point;
        } else if (c == '.' && !read.has_point) {
            read.has_point = true;
        } else {
            break;
        }
        ++at;
    }
    if (at < entry.size() && (entry[at] == 'E' || entry[at] == 'e' || entry[at] == 'D' || entry[at] == 'd')) {
        read.has_exponent = true;
        ++at;
        skip_blanks();
        bool exponent_negative = false;
        if (at < entry.size() && (entry[at] == '+' || entry[at] == '-')) exponent_negative = entry[at++] == '-';
        for (skip_blanks(); at < entry.size() && entry[at] >= '0' && entry[at] <= '9'; skip_blanks()) {
            read.exponent = std::min(read.exponent * 10 + (entry[at++] - '0'), 32767L);
        }
        if (exponent_negative) read.exponent = -read.exponent;
    }
    if (at < entry.size() && (entry[at] == '#' || entry[at] == '!' || entry[at] == '%' || entry[at] == '&')) {
        read.suffix = entry[at++];
    }
    skip_blanks();
    if (at != entry.size()) return std::nullopt;
    return read;
}

// The value the entry's digits and exponent stand for, its first 18
// significant digits kept, rounded once to a double by the C library;
// infinite when it lies past the largest double.
inline double correctly_rounded(const DecimalEntry& read) {
    const std::size_t first = read.digits.find_first_not_of('0');
    if (first == std::string::npos) return 0;
    const std::string significant = read.digits.substr(first, 18);
    // The point stands before_point digits in; after the cut, M has its
    // last digit at 10^(before_point - first - size).
    const long power = static_cast<long>(read.before_point) - static_cast<long>(first) -
                       static_cast<long>(significant.size()) + read.exponent;
    const std::string text = significant + "e" + std::to_string(power);
    errno = 0;
    const double magnitude = std::strtod(text.c_str(), nullptr);
    return read.negative ? -magnitude : magnitude;
}

// The same number written with its point moved `shift` places right and
// the exponent made up for it, in upper or lower case: it must read the same.
inline std::string moved_point(const DecimalEntry& read, long shift) {
    std::string digits = read.digits;
    long point = static_cast<long>(read.before_point) + shift;
    if (point < 0) {
        digits.insert(0, static_cast<std::size_t>(-point), '0');
        point = 0;
    }
    if (point > static_cast<long>(digits.size())) digits.append(static_cast<std::size_t>(point) - digits.size(), '0');
    std::string text = read.negative ? "-" : "";
    text += digits.substr(0, static_cast<std::size_t>(point)) + "." + digits.substr(static_cast<std::size_t>(point));
    const long exponent = read.exponent - shift;
    if (exponent != 0) text += "E" + std::to_string(exponent);
    return text;
}

}  // namespace calcola::fuzz
