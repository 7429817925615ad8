#include "console/number_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace calcola {
namespace {

constexpr int significant_digits = 16;
// The widest fixed form: 16 digits before the point, or 16 after it.
constexpr int fixed_digit_limit = 16;

// The magnitude rounded to 16 significant digits: D x 10^q, where D has n
// digits without trailing zeros. `scientific_exponent` is q + n - 1, the
// power of ten of the first digit.
struct DecimalDigits {
    char digits[significant_digits];
    int count = 0;
    int scientific_exponent = 0;
};

DecimalDigits round_to_decimal_digits(double magnitude) {
    // Scientific form with 15 digits after the point gives the 16 digits,
    // correctly rounded, as "d.ddddddddddddddde+x".
    char text[32];
    const auto written =
        std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, significant_digits - 1);
    const char* exponent_mark = std::find(text, written.ptr, 'e');

    DecimalDigits result;
    result.digits[result.count++] = text[0];
    for (const char* digit = text + 2; digit < exponent_mark; ++digit) result.digits[result.count++] = *digit;
    while (result.count > 1 && result.digits[result.count - 1] == '0') --result.count;

    const char* exponent_text = exponent_mark + 1;
    if (*exponent_text == '+') ++exponent_text;
    std::from_chars(exponent_text, written.ptr, result.scientific_exponent);
    return result;
}

char* write_digits(char* out, const char* digits, int count) {
    std::memcpy(out, digits, static_cast<std::size_t>(count));
    return out + count;
}

char* write_repeated(char* out, char c, int count) {
    for (int i = 0; i < count; ++i) *out++ = c;
    return out;
}

// Written out: 50000, 123.5, .001.
char* write_fixed(char* out, const DecimalDigits& d) {
    const int digits_before_point = d.scientific_exponent + 1;  // q + n
    if (digits_before_point >= d.count) {
        out = write_digits(out, d.digits, d.count);
        return write_repeated(out, '0', digits_before_point - d.count);
    }
    if (digits_before_point > 0) {
        out = write_digits(out, d.digits, digits_before_point);
        *out++ = '.';
        return write_digits(out, d.digits + digits_before_point, d.count - digits_before_point);
    }
    *out++ = '.';
    out = write_repeated(out, '0', -digits_before_point);
    return write_digits(out, d.digits, d.count);
}

// Exponent form: 1.5D-16, 1D+300; two exponent digits up to 99, three above.
char* write_exponent_form(char* out, const DecimalDigits& d) {
    *out++ = d.digits[0];
    if (d.count > 1) {
        *out++ = '.';
        out = write_digits(out, d.digits + 1, d.count - 1);
    }
    *out++ = 'D';
    *out++ = d.scientific_exponent < 0 ? '-' : '+';
    const int magnitude = d.scientific_exponent < 0 ? -d.scientific_exponent : d.scientific_exponent;
    if (magnitude >= 100) *out++ = static_cast<char>('0' + magnitude / 100);
    *out++ = static_cast<char>('0' + magnitude / 10 % 10);
    *out++ = static_cast<char>('0' + magnitude % 10);
    return out;
}

// A whole number of at most 16 digits is its own rounding to 16 significant
// digits, written out without a point: its digits straight from the integer.
constexpr double whole_number_limit = 1e16;

bool is_short_whole_number(double magnitude) {
    return magnitude < whole_number_limit && magnitude == std::floor(magnitude);
}

char* write_whole_number(char* out, double magnitude) {
    char digits[significant_digits];
    int count = 0;
    for (auto n = static_cast<std::uint64_t>(magnitude); n != 0 || count == 0; n /= 10)
        digits[significant_digits - 1 - count++] = static_cast<char>('0' + n % 10);
    return write_digits(out, digits + significant_digits - count, count);
}

bool fits_fixed_form(const DecimalDigits& d) {
    const int q = d.scientific_exponent + 1 - d.count;
    return q >= -fixed_digit_limit && d.scientific_exponent + 1 <= fixed_digit_limit;
}

}  // namespace

std::size_t write_number_text(double value, char* out) {
    char* const start = out;
    *out++ = value < 0 ? '-' : ' ';  // negative zero is not below zero
    const double magnitude = std::fabs(value);
    if (std::isnan(value) || std::isinf(value)) {
        out = write_digits(out, std::isnan(value) ? "NAN" : "INF", 3);
    } else if (is_short_whole_number(magnitude)) {
        out = write_whole_number(out, magnitude);
    } else {
        const DecimalDigits digits = round_to_decimal_digits(magnitude);
        out = fits_fixed_form(digits) ? write_fixed(out, digits) : write_exponent_form(out, digits);
    }
    return static_cast<std::size_t>(out - start);
}

std::string number_text(double value) {
    char text[number_text_capacity];
    return std::string(text, write_number_text(value, text));
}

}  // namespace calcola
