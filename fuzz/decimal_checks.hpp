#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "console/entry_conversion.hpp"
#include "invariant.hpp"
#include "reference_decimal.hpp"

namespace calcola::fuzz {

// Any bytes as an entry over the characters a decimal number is made of,
// digits the most of them.
inline std::string decimal_entry_from(std::string_view bytes) {
    constexpr std::string_view number_alphabet = "0123456789012345678901234567890123456789 .+-EeDd#!%&";
    std::string entry(bytes);
    for (char& c : entry) c = number_alphabet[static_cast<unsigned char>(c) % number_alphabet.size()];
    return entry;
}

inline bool within_one_unit(double value, double reference) {
    return value == reference || value == std::nextafter(reference, INFINITY) ||
           value == std::nextafter(reference, -INFINITY);
}

// Where rounding twice may or may not pass the largest double.
inline bool next_to_overflow(const DecimalEntry& read) {
    const double magnitude = std::fabs(calcola::fuzz::correctly_rounded(read));
    return magnitude >= 1.7976931348623155e308;
}

inline EntryVerdict suffix_verdict(const DecimalEntry& read, double value) {
    if (read.suffix != '%' && read.suffix != '&') return EntryVerdict::accepted;
    if (read.has_point || read.has_exponent) return EntryVerdict::type_mismatch;
    const double lowest = read.suffix == '%' ? -32768.0 : -2147483648.0;
    const double highest = read.suffix == '%' ? 32767.0 : 2147483647.0;
    return value >= lowest && value <= highest ? EntryVerdict::accepted : EntryVerdict::type_mismatch;
}

// The conversion of a decimal entry held against the reader of the rules:
// verdict, value within one unit of the correctly rounded one, and the same
// double with the point moved by `shift_byte` places against the exponent.
inline void check_decimal_entry(const std::string& entry, std::uint8_t shift_byte) {
    const std::optional<DecimalEntry> read = calcola::fuzz::read_decimal_entry(entry);
    if (!read) return;
    const NumberEntry converted = convert_number_entry(entry);
    const double reference = calcola::fuzz::correctly_rounded(*read);
    if (std::isinf(reference) || next_to_overflow(*read)) {
        if (!std::isinf(reference)) return;                      // either answer is right here
        if (read->suffix == '%' || read->suffix == '&') return;  // which error wins is not the reader's to say
        require(converted.verdict == EntryVerdict::overflow, "a value past the largest double overflows");
        return;
    }
    const EntryVerdict expected = suffix_verdict(*read, reference);
    require(converted.verdict == expected, "the entry is accepted or refused as the written rules say");
    if (expected != EntryVerdict::accepted) return;
    require(within_one_unit(converted.value, reference), "the value is within one unit of the correctly rounded one");

    if (read->suffix != 0 || std::labs(read->exponent) > 1000 || read->digits.size() > 40) return;
    const long shift = static_cast<long>(shift_byte % 81) - 40;
    const NumberEntry moved = convert_number_entry(calcola::fuzz::moved_point(*read, shift));
    require(moved.verdict == EntryVerdict::accepted && moved.value == converted.value,
            "moving the point against the exponent changes nothing");
}

}  // namespace calcola::fuzz
