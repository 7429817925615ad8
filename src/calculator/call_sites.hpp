#pragma once

#include "console/error_messages.hpp"

namespace calcola::call_site {

// Locations that an error report names: the calculator's code block, and an
// offset whose upper digits give the step of the run (in hexadecimal) and
// whose last digit the call or arithmetic step within it. They identify the
// failing call and stay the same from build to build.
inline constexpr std::uint16_t calculator_block = 0x0001;

// Offset 0 names no call: storage that the run time or the host could not
// have for a request of its own, at any step ("Out of memory").
inline constexpr CodeLocation run_time_storage{calculator_block, 0x0000};

inline constexpr CodeLocation ask_decimals{calculator_block, 0x0050};       // input_number
inline constexpr CodeLocation ask_display_mode{calculator_block, 0x0070};   // input_text
inline constexpr CodeLocation array_upper_bound{calculator_block, 0x00B0};  // to_int16(M + 1)
inline constexpr CodeLocation create_digit_array{calculator_block, 0x00B1};
inline constexpr CodeLocation set_integer_part{calculator_block, 0x00B2};     // A(1) <- 1
inline constexpr CodeLocation read_first_group{calculator_block, 0x0101};     // A(2)
inline constexpr CodeLocation first_group_padding{calculator_block, 0x0102};  // 7 - L
inline constexpr CodeLocation read_group{calculator_block, 0x0103};           // A(i)
inline constexpr CodeLocation exact_decimal_count{calculator_block, 0x0110};
inline constexpr CodeLocation elapsed_time{calculator_block, 0x0140};

}  // namespace calcola::call_site
