#pragma once

#include <string_view>

namespace calcola::fixed {

// The calculator's fixed values, in one place: nothing configures them.
inline constexpr int group_width = 7;                // decimals per group
inline constexpr double group_base = 10'000'000.0;   // 10^group_width, the base of a group
inline constexpr double request_limit = 50000;       // requests at or above it are refused
inline constexpr double offer_threshold = 2500;      // above it the paged display is offered
inline constexpr int page_groups = 350;              // the paged display stops after every 350th group index
inline constexpr std::string_view paged_answer = "123";  // the answer that chooses the paged display

}  // namespace calcola::fixed
