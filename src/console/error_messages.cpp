/*
 * Finds an error's text by searching a small fixed table; break_key has no row and gets the
 * fallback text.
 */
#include "console/error_messages.hpp"

#include <array>

namespace calcola {
namespace {

struct ErrorMessage {
    int code;
    std::string_view text;
};

// A new row needs the size raised with it; a size above the row count would add entries with code
// 0.
constexpr std::array<ErrorMessage, 7> catalogue = {{
    {error_code::illegal_function_call, "Illegal function call"},
    {error_code::overflow, "Overflow"},
    {error_code::out_of_memory, "Out of memory"},
    {error_code::subscript_out_of_range, "Subscript out of range"},
    {error_code::division_by_zero, "Division by zero"},
    {error_code::type_mismatch, "Type mismatch"},
    {error_code::input_past_end, "Input past end of file"},
}};

}  // namespace

std::string_view error_text(int code) {
    for (const ErrorMessage& message : catalogue) {
        if (message.code == code) return message.text;
    }
    return "Unprintable error";
}

}  // namespace calcola
