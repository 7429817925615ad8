/*
 * Checks the request sizes and the digit array that evaluate_e_straight leaves behind. The helper
 * turns a request into term and group counts, prepares the array and evaluates in place. Element 1
 * then holds the integer part, and the elements from 2 on hold seven decimals each.
 */
#include "calculator/spigot.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "calculator/sizing.hpp"

namespace calcola {
namespace {

// The digit array after the straight evaluation for a request of N.
std::vector<double> straight_digits(double requested) {
    const int terms = static_cast<int>(term_count(requested));
    const int groups = static_cast<int>(group_count(requested));
    // Two elements come on top of the groups, giving indices 0 to groups + 1. The count must be at
    // least 0 for element 1 to exist: a request of -14 gives 0 groups and two elements.
    std::vector<double> digits(static_cast<std::size_t>(groups) + 2, 0.0);
    digits[1] = 1;
    evaluate_e_straight(digits, terms, groups);
    return digits;
}

TEST(Sizing, WorkedSizes) {
    struct Case {
        double requested;
        double terms;
        double groups;
    };
    const Case cases[] = {
        {0, 11, 2},       {1, 12, 3},      {7, 17, 3},     {8, 18, 4},         {100, 74, 17},
        {2.5, 13, 3},     {2500, 980, 360}, {2501, 981, 360}, {49999, 13526, 7145}, {49999.5, 13527, 7145},
        {-0.5, 10, 2},    {-6.5, 3, 2},    {-7, 2, 1},     {-13.5, 1, 1},      {-14, 1, 0},
        {-21, 1, -1},     {-28, 1, -2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(term_count(c.requested), c.terms) << "N = " << c.requested;
        EXPECT_EQ(group_count(c.requested), c.groups) << "N = " << c.requested;
    }
}

TEST(StraightSpigot, FirstHundredDecimals) {
    const std::vector<double> digits = straight_digits(100);
    // Groups are numbers, so leading zeros vanish: 936999 stands for the decimals 0936999. The 15
    // groups cover 105 decimals.
    const double expected[] = {7182818, 2845904, 5235360, 2874713, 5266249, 7757247, 936999, 5957496,
                               6967627, 7240766, 3035354, 7594571, 3821785, 2516642, 7427466};
    EXPECT_EQ(digits[0], 0) << "element 0 is never used";
    EXPECT_EQ(digits[1], 2) << "the integer part";
    for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(digits[i + 2], expected[i]) << "group " << i + 2;
}

TEST(StraightSpigot, LastGroupsOfTheLargestRequest) {
    const std::vector<double> digits = straight_digits(49999);
    // 7145 groups plus 2. Group i holds decimals 7(i - 2) + 1 to 7(i - 1), so group 7144 holds
    // 49995 to 50001 and includes the last one requested.
    ASSERT_EQ(digits.size(), 7147u);
    EXPECT_EQ(digits[7142], 7573031);
    EXPECT_EQ(digits[7143], 4665624);
    EXPECT_EQ(digits[7144], 8580963);
    for (std::size_t i = 2; i <= 7145; ++i) {
        ASSERT_GE(digits[i], 0);
        ASSERT_LE(digits[i], 9999999) << "group " << i;
    }
}

TEST(StraightSpigot, WithoutGroupsOnlyTheIntegerPartChanges) {
    // The smallest array, with no group after the integer part. The result 12 is the starting 1
    // plus the 11 terms, not the 2 of a full evaluation.
    std::vector<double> digits = {0, 1};
    evaluate_e_straight(digits, 11, 0);
    EXPECT_EQ(digits[1], 12);
}

}  // namespace
}  // namespace calcola
