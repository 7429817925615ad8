/*
 * Checks that clock_value turns a time of day into the exact float expected.
 */
#include "console/clock.hpp"

#include <gtest/gtest.h>

namespace calcola {
namespace {

TEST(Clock, SecondsSinceMidnightInSinglePrecision) {
    struct Case {
        TimeOfDay time;
        float seconds;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, 0.0f},
        {{12, 0, 0, 50}, 43200.5f},
        {{23, 59, 59, 99}, 86399.9921875f},
        {{18, 12, 16, 1}, 65536.0078125f},  // floats are 1/128 apart above 65536
        {{0, 0, 1, 10}, 1.1f},
    };
    // No tolerance is allowed: 86399.99 must come out as the nearest float, 86399 and 127/128.
    for (const Case& c : cases) EXPECT_EQ(clock_value(c.time), c.seconds) << c.time.hours << ':' << c.time.minutes;
}

}  // namespace
}  // namespace calcola
