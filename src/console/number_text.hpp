#pragma once

#include <cstddef>
#include <string>

namespace calcola {

// The longest number text: a sign, 16 digits, a point and a five-character
// exponent such as D-308.
inline constexpr std::size_t number_text_capacity = 1 + 16 + 1 + 5;

// Writes the number text of `value` into `out`, which holds at least
// number_text_capacity bytes, and returns its length; nothing else is
// written. The text is a sign character (a blank, or "-" for a negative
// value) followed by the magnitude rounded to 16 significant digits, with
// trailing zeros dropped: written out when it needs at most 16 digits before
// and after the point (".5", "50000", ".0000000000000001"), else in the
// exponent form "1.5D-16", "1D+300". Exact on every finite double.
// The numeric model never yields infinities or NaNs; should one arrive it
// gets the sign character followed by "INF" or "NAN".
std::size_t write_number_text(double value, char* out);

std::string number_text(double value);

}  // namespace calcola
