#include "console/scan_number.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "console/extended_real.hpp"

namespace calcola {
namespace {

constexpr char blank = ' ';
constexpr int end_of_entry = -1;  // the end of the entry, a byte of its own

// The entry read from a position that moves forward.
struct Cursor {
    std::string_view entry;
    std::size_t position;

    int peek() const { return position < entry.size() ? static_cast<unsigned char>(entry[position]) : end_of_entry; }
    void advance() { ++position; }
    void skip_blanks() {
        while (peek() == blank) advance();
    }
    bool take(char c) {
        if (peek() != c) return false;
        advance();
        return true;
    }
    bool take_either_case(char upper) { return take(upper) || take(static_cast<char>(upper - 'A' + 'a')); }
};

// Reads an optional "+" or "-"; true for "-".
bool read_sign(Cursor& cursor) {
    if (cursor.take('-')) return true;
    cursor.take('+');
    return false;
}

constexpr int not_a_digit = -1;

// The value of `byte` as a digit of `base` (8 or 16, letters in either case).
int digit_in_base(int byte, int base) {
    int value = not_a_digit;
    if (byte >= '0' && byte <= '9') value = byte - '0';
    if (byte >= 'A' && byte <= 'F') value = byte - 'A' + 10;
    if (byte >= 'a' && byte <= 'f') value = byte - 'a' + 10;
    return value < base ? value : not_a_digit;
}

// ---- Suffixes -------------------------------------------------------------

// What a suffix rule looks at. The two values differ only in the based form:
// there `read` is the 16- or 32-bit reading and `written` the digits' value
// with the sign applied, before any cut to 32 bits.
struct SuffixSubject {
    double read;
    double written;
    bool written_whole;  // without point and exponent
};

enum class CheckedValue { read, written };

struct SuffixRule {
    char mark;
    bool whole_number_only;
    CheckedValue checked;
    double lowest;
    double highest;
};

constexpr double unlimited = std::numeric_limits<double>::max();

// % checks the reading on purpose (&HFFFF% is -1), & the number as written
// (&HFFFFFFFF& is 4294967295, too large).
constexpr SuffixRule suffix_rules[] = {
    {'#', false, CheckedValue::read, -unlimited, unlimited},
    {'!', false, CheckedValue::read, -unlimited, unlimited},
    {'%', true, CheckedValue::read, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()},
    {'&', true, CheckedValue::written, std::numeric_limits<std::int32_t>::min(),
     std::numeric_limits<std::int32_t>::max()},
};

// Takes a suffix if one stands at the cursor, and tells whether the number
// may carry it.
EntryVerdict check_suffix(Cursor& cursor, const SuffixSubject& subject) {
    for (const SuffixRule& rule : suffix_rules) {
        if (!cursor.take(rule.mark)) continue;
        const double value = rule.checked == CheckedValue::read ? subject.read : subject.written;
        const bool allowed =
            (!rule.whole_number_only || subject.written_whole) && value >= rule.lowest && value <= rule.highest;
        return allowed ? EntryVerdict::accepted : EntryVerdict::type_mismatch;
    }
    return EntryVerdict::accepted;
}

// ---- Hexadecimal and octal form -------------------------------------------

// The digits of `base` at the cursor, read until a digit takes the value past
// 32 bits: that digit is the last one read, so the value has at most 36 bits.
std::uint64_t read_based_digits(Cursor& cursor, int base) {
    constexpr std::uint64_t low_32_bits = std::numeric_limits<std::uint32_t>::max();
    std::uint64_t value = 0;
    for (int digit = digit_in_base(cursor.peek(), base); digit != not_a_digit;
         digit = digit_in_base(cursor.peek(), base)) {
        cursor.advance();
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        if (value > low_32_bits) break;
    }
    return value;
}

NumberScan scan_based_integer(Cursor cursor) {
    cursor.advance();  // the "&"
    int base = 8;
    if (cursor.take_either_case('H')) {
        base = 16;
    } else {
        cursor.take_either_case('O');
    }
    const bool negative = read_sign(cursor);
    const std::uint64_t digits_value = read_based_digits(cursor, base);
    // The value is cut to 32 bits, which a "-" negates in 32 bits.
    std::uint32_t bits = static_cast<std::uint32_t>(digits_value);
    if (negative) bits = 0u - bits;

    // With the upper half clear the value is a 16-bit integer, unless the
    // suffix & asks for 32 bits.
    const bool reads_as_16_bits = bits >> 16 == 0 && cursor.peek() != '&';
    const double value = reads_as_16_bits ? static_cast<std::int16_t>(bits) : static_cast<std::int32_t>(bits);
    const auto magnitude = static_cast<std::int64_t>(digits_value);
    const auto written = static_cast<double>(negative ? -magnitude : magnitude);
    const EntryVerdict verdict = check_suffix(cursor, {value, written, true});
    return {verdict == EntryVerdict::accepted ? value : 0, cursor.position, verdict};
}

// ---- Decimal form ---------------------------------------------------------

constexpr int counted_digits = 18;
constexpr int exponent_ceiling = 32767;
constexpr int lowest_power = -346;  // every smaller power gives 0 anyway
constexpr int highest_power = 314;  // every larger power overflows anyway

// The number as written: 0.d1 d2 d3 ... x 10^(point_place + exponent).
struct DecimalNumber {
    bool negative = false;
    std::uint64_t leading_digits = 0;  // d1 .. d18, the digits after them cut
    int significant_count = 0;
    int point_place = 0;
    bool has_point = false;
    bool has_exponent = false;
    int exponent = 0;
};

void take_digit(DecimalNumber& number, int digit) {
    if (number.significant_count == 0 && digit == 0) {
        // A leading zero only places the point.
        if (number.has_point) --number.point_place;
        return;
    }
    if (++number.significant_count <= counted_digits) {
        number.leading_digits = number.leading_digits * 10 + static_cast<std::uint64_t>(digit);
    }
    if (!number.has_point) ++number.point_place;
}

void read_digits_and_point(Cursor& cursor, DecimalNumber& number) {
    for (;;) {
        cursor.skip_blanks();
        const int byte = cursor.peek();
        if (byte >= '0' && byte <= '9') {
            take_digit(number, byte - '0');
        } else if (byte == '.' && !number.has_point) {
            number.has_point = true;
        } else {
            return;
        }
        cursor.advance();
    }
}

void read_exponent(Cursor& cursor, DecimalNumber& number) {
    if (!cursor.take_either_case('E') && !cursor.take_either_case('D')) return;
    number.has_exponent = true;
    cursor.skip_blanks();
    const bool negative = read_sign(cursor);
    int magnitude = 0;
    for (;;) {
        cursor.skip_blanks();
        const int byte = cursor.peek();
        if (byte < '0' || byte > '9') break;
        magnitude = std::min(magnitude * 10 + (byte - '0'), exponent_ceiling);
        cursor.advance();
    }
    number.exponent = negative ? -magnitude : magnitude;
}

struct Magnitude {
    double value;
    bool overflow;
};

// M x 10^e, where M is d1 .. d18 filled up with zeros to 18 digits.
Magnitude decimal_magnitude(const DecimalNumber& number) {
    if (number.significant_count == 0) return {0, false};
    std::uint64_t m = number.leading_digits;
    for (int filled = number.significant_count; filled < counted_digits; ++filled) m *= 10;
    const int power = std::clamp(number.exponent + number.point_place - counted_digits, lowest_power, highest_power);
    const ExtendedReal product = scale_by_power_of_ten(extended_from_integer(m), power);
    if (passes_double_range(product)) return {0, true};
    return {round_to_double(product), false};
}

NumberScan scan_decimal(Cursor cursor) {
    DecimalNumber number;
    number.negative = read_sign(cursor);
    read_digits_and_point(cursor, number);
    read_exponent(cursor, number);
    cursor.skip_blanks();

    const Magnitude magnitude = decimal_magnitude(number);
    if (magnitude.overflow) return {0, cursor.position, EntryVerdict::overflow};
    // A zero never keeps a sign.
    const double value = number.negative && magnitude.value != 0 ? -magnitude.value : magnitude.value;
    const EntryVerdict verdict = check_suffix(cursor, {value, value, !number.has_point && !number.has_exponent});
    return {verdict == EntryVerdict::accepted ? value : 0, cursor.position, verdict};
}

}  // namespace

NumberScan scan_number(std::string_view entry, std::size_t position) {
    const Cursor cursor{entry, position};
    return cursor.peek() == '&' ? scan_based_integer(cursor) : scan_decimal(cursor);
}

}  // namespace calcola
