#include "console/numeric.hpp"

#include <cmath>
#include <cstdint>
#include <numbers>

#include "console/error_messages.hpp"

namespace calcola {
namespace {

// Bounds the squaring loop to 7 rounds and keeps the cast to unsigned long in range.
constexpr double whole_exponent_limit = 64;

Numeric checked(double result) {
    if (!std::isfinite(result)) return {0, error_code::overflow};
    return {result, 0};
}

// |base|^n by repeated squaring: exact whenever every partial product is.
double power_by_squaring(double base, unsigned long n) {
    double result = 1;
    while (n != 0) {
        if (n & 1) result *= base;
        // For n = 10, binary 1010, base^2 and base^8 are multiplied in; the squaring after the
        // last bit goes unused.
        base *= base;
        n >>= 1;
    }
    return result;
}

}  // namespace

// Below in the C library's maths library, whose page a small request would
// touch for these two alone. Every double of magnitude 2^52 or more is whole
// (NaN and the infinities are their own floor), and below that the
// conversion to a whole number truncates exactly.
double floor_of(double x) {
    constexpr double whole_from = 4503599627370496.0;      // 2^52
    if (!(std::fabs(x) < whole_from) || x == 0) return x;  // -0 stays -0
    const double truncated = static_cast<double>(static_cast<std::int64_t>(x));
    return truncated > x ? truncated - 1 : truncated;
}

Numeric natural_log(double x) {
    // Negated so that a NaN fails too.
    if (!(x > 0)) return {0, error_code::illegal_function_call};
    return checked(std::numbers::ln2 * std::log2(x));
}

Numeric raise_power(double base, double exponent) {
    const bool whole = floor_of(exponent) == exponent;
    // Handled first, since log2 of 0 is minus infinity.
    if (base == 0) {
        if (exponent == 0) return {1, 0};
        if (exponent > 0) return {0, 0};
        return {0, error_code::illegal_function_call};
    }
    if (base < 0 && !whole) return {0, error_code::illegal_function_call};
    const double magnitude = std::fabs(base);
    double result;
    if (whole && std::fabs(exponent) <= whole_exponent_limit) {
        const double power = power_by_squaring(magnitude, static_cast<unsigned long>(std::fabs(exponent)));
        result = exponent < 0 ? 1 / power : power;
    } else {
        result = std::exp2(exponent * std::log2(magnitude));
    }
    // The power was taken of the magnitude; an odd exponent brings the sign back: (-2)^3 gives -8.
    const bool odd = whole && std::fmod(std::fabs(exponent), 2) == 1;
    return checked(base < 0 && odd ? -result : result);
}

// The nearest whole number, halves to even, as the default rounding gives
// it: -32768.5 rounds into the range, 32767.5 out of it.
Int16 to_int16(double x) {
    if (!(x >= -32768.5 && x < 32767.5)) return {0, error_code::overflow};
    const int truncated = static_cast<int>(x);
    const double fraction = x - truncated;  // exact
    const bool odd = truncated % 2 != 0;
    int nearest = truncated;
    if (fraction > 0.5 || (fraction == 0.5 && odd)) ++nearest;
    if (fraction < -0.5 || (fraction == -0.5 && odd)) --nearest;
    return {static_cast<std::int16_t>(nearest), 0};
}

Comparison compare_numbers(double a, double b) {
    if (a < b) return Comparison::less;
    if (a > b) return Comparison::greater;
    return Comparison::equal;
}

Numeric add(double a, double b) { return checked(a + b); }
Numeric subtract(double a, double b) { return checked(a - b); }
Numeric multiply(double a, double b) { return checked(a * b); }

Numeric divide(double a, double b) {
    // 0 / 0 counts as overflow, 5 / 0 as division by zero.
    if (b == 0) return {0, a == 0 ? error_code::overflow : error_code::division_by_zero};
    return checked(a / b);
}

}  // namespace calcola
