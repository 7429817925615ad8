#pragma once

#include <cstdint>

namespace calcola {

// The numeric model: every value is a finite IEEE double. An operation whose
// result passes the range, or an invalid operation, fails with error 6; a
// nonzero number divided by zero with error 11; tiny and inexact results
// pass silently. Operations report their failure instead of raising it, so
// that the caller can locate it.
struct Numeric {
    double value = 0;
    int error = 0;  // 0 when the operation succeeded
};

struct Int16 {
    std::int16_t value = 0;
    int error = 0;
};

enum class Comparison { less, equal, greater };

// Exact on every double.
double floor_of(double x);
// ln x as ln 2 times log2 x; error 5 for x <= 0.
Numeric natural_log(double x);
// base to the power exponent, as 2^(exponent * log2 base), with the special
// cases: 0^0 = 1, 0 to a positive power 0, a negative base with a whole
// exponent. Whole exponents up to 64 in magnitude are multiplied out, so
// that an exact power (10^7) comes out exact. Errors 5 (a negative base with
// a fractional exponent, 0 to a negative power) and 6 (out of range).
Numeric raise_power(double base, double exponent);
// The nearest whole number, halves to even, as a 16-bit integer; error 6
// outside -32768 .. 32767.
Int16 to_int16(double x);
// Values of the model are never NaN, so they are always ordered.
Comparison compare_numbers(double a, double b);

Numeric add(double a, double b);
Numeric subtract(double a, double b);
Numeric multiply(double a, double b);
Numeric divide(double a, double b);

}  // namespace calcola
