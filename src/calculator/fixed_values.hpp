#pragma once

#include <string_view>

#include "calculator/evaluation/digit_groups.hpp"

namespace calcola::fixed {

// The calculator's fixed values, in one place with the group width and base
// (digit_groups.hpp, beside the evaluation that computes in them): nothing
// configures them.
inline constexpr double request_limit = 50000;           // requests at or above it are refused
inline constexpr double offer_threshold = 2500;          // above it the paged display is offered
inline constexpr int page_groups = 350;                  // the paged display stops after every 350th group index
inline constexpr std::string_view paged_answer = "123";  // the answer that chooses the paged display
// The series is cut where its tail is below 10^-(N + tail_margin): the
// decimals past the N asked for that the last group and the sink absorb.
inline constexpr double tail_margin = 7;

}  // namespace calcola::fixed
