#pragma once

#include <cstdint>
#include <string_view>

namespace calcola {

// Fatal error numbers of the run time.
namespace error_code {
inline constexpr int illegal_function_call = 5;
inline constexpr int overflow = 6;
inline constexpr int out_of_memory = 7;
inline constexpr int subscript_out_of_range = 9;
inline constexpr int division_by_zero = 11;
inline constexpr int type_mismatch = 13;
inline constexpr int input_past_end = 62;
inline constexpr int break_key = 256;  // outside the statement errors 1 .. 255
}  // namespace error_code

// Where the calculator called the operation that failed: the block of code
// that holds the calculator and the offset of the failing call in it.
struct CodeLocation {
    std::uint16_t block = 0;
    std::uint16_t offset = 0;
    friend constexpr bool operator==(const CodeLocation&, const CodeLocation&) = default;
};

// The text of a statement error (texts.hpp), or "Unprintable error" when it
// has none.
std::string_view error_text(int code);

}  // namespace calcola
