#pragma once

#include <cstdint>

namespace calcola {

// A positive binary number with a 64-bit significand: significand x 2^exponent.
// Normalised: the top bit of the significand is set, or the significand is 0
// and the value is zero. The exponent has the range of an int, far beyond
// that of a double, so products of decimal powers never leave it. All
// arithmetic is done on integers, so the results are the same on every
// platform.
struct ExtendedReal {
    std::uint64_t significand = 0;
    int exponent = 0;

    friend constexpr bool operator==(const ExtendedReal&, const ExtendedReal&) = default;
};

// Exact for every n.
ExtendedReal extended_from_integer(std::uint64_t n);

// a x b rounded to 64 significant bits, to nearest, ties to even.
ExtendedReal multiply(ExtendedReal a, ExtendedReal b);

// x >= (2 - 2^-53) x 2^1023: rounding x to a double would pass the largest
// finite double.
bool passes_double_range(ExtendedReal x);

// x rounded to the nearest double, ties to even; below the normal range the
// result is subnormal or zero. Precondition: !passes_double_range(x).
double round_to_double(ExtendedReal x);

// The decimal powers 10^(d x 8^k) for d = 1..7 and k = 0, 1, 2, and their
// reciprocals 10^-(d x 8^k), each correctly rounded to 64 bits.
inline constexpr int power_digit_places = 3;
inline constexpr int power_digit_base = 8;
ExtendedReal power_of_ten(int place, int digit);
ExtendedReal reciprocal_power_of_ten(int place, int digit);

// x x 10^power for |power| < 8^3, with at most three rounded multiplications,
// one for each base-8 digit of |power|, the lowest place first; a negative
// power multiplies by the reciprocals.
ExtendedReal scale_by_power_of_ten(ExtendedReal x, int power);

}  // namespace calcola
