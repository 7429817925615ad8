/*
 * Checks the straight evaluation against known decimals of e at both ends of its range, and with
 * no groups at all. The first two tests read arrays kept for the whole run, so other tests asking
 * for the same request do not compute them again.
 */
#include "calculator/evaluation/straight_spigot.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "spigot_reference.hpp"

namespace calcola {
namespace {

using spigot_reference::straight_digits;  // the digit array after the straight evaluation, kept for the run

TEST(StraightSpigot, FirstHundredDecimals) {
    const std::vector<double>& digits = straight_digits(100);
    const double expected[] = {7182818, 2845904, 5235360, 2874713, 5266249, 7757247, 936999, 5957496,
                               6967627, 7240766, 3035354, 7594571, 3821785, 2516642, 7427466};
    EXPECT_EQ(digits[0], 0) << "element 0 is never used";
    EXPECT_EQ(digits[1], 2) << "the integer part";
    for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(digits[i + 2], expected[i]) << "group " << i + 2;
}

TEST(StraightSpigot, LastGroupsOfTheLargestRequest) {
    // The reference points into a static map, whose entries stay in place when others are added.
    const std::vector<double>& digits = straight_digits(49999);
    ASSERT_EQ(digits.size(), 7147u);
    EXPECT_EQ(digits[7142], 7573031);
    EXPECT_EQ(digits[7143], 4665624);
    EXPECT_EQ(digits[7144], 8580963);
    for (std::size_t i = 2; i <= 7145; ++i) {
        // A value outside 0 to 9999999 would not be a seven-decimal group, as after a missed
        // carry.
        ASSERT_GE(digits[i], 0);
        ASSERT_LE(digits[i], 9999999) << "group " << i;
    }
}

TEST(StraightSpigot, WithoutGroupsOnlyTheIntegerPartChanges) {
    // A local array, because the evaluation changes it in place and the kept ones are const.
    std::vector<double> digits = {0, 1};
    evaluate_e_straight(digits, 11, 0);
    EXPECT_EQ(digits[1], 12);
}

}  // namespace
}  // namespace calcola
