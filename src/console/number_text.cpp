#include "console/number_text.hpp"
#include <cstdio>
namespace calcola {
std::size_t write_number_text(double value, char* out) {
    return static_cast<std::size_t>(std::snprintf(out, number_text_capacity + 1, "%c%.16g", value < 0 ? '-' : ' ', value < 0 ? -value : value));
}
std::string number_text(double value) { char b[32]; return std::string(b, write_number_text(value, b)); }
}  // namespace calcola
