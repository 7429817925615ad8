#pragma once
// Provisional stand-in; replaced by the conversions branch.
#include <cstddef>
#include <string>
namespace calcola {
inline constexpr std::size_t number_text_capacity = 23;
std::size_t write_number_text(double value, char* out);
std::string number_text(double value);
}  // namespace calcola
