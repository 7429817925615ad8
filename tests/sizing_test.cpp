#include "calculator/sizing.hpp"

#include <gtest/gtest.h>

namespace calcola {
namespace {

TEST(Sizing, WorkedSizes) {
    struct Case {
        double requested;
        double terms;
        double groups;
    };
    // clang-format off
    const Case cases[] = {
        {0, 11, 2},       {1, 12, 3},      {7, 17, 3},     {8, 18, 4},         {100, 74, 17},
        {2.5, 13, 3},     {2500, 980, 360}, {2501, 981, 360}, {49999, 13526, 7145}, {49999.5, 13527, 7145},
        {-0.5, 10, 2},    {-6.5, 3, 2},    {-7, 2, 1},     {-13.5, 1, 1},      {-14, 1, 0},
        {-21, 1, -1},     {-28, 1, -2},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(term_count(c.requested), c.terms) << "N = " << c.requested;
        EXPECT_EQ(group_count(c.requested), c.groups) << "N = " << c.requested;
    }
}

}  // namespace
}  // namespace calcola
