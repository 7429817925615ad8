/*
 * Checks how doubles are rounded, combined and compared, mostly through tables of inputs with
 * their expected outcomes. An operation that can fail returns a value paired with an error number,
 * 0 meaning success, so the tests check the error first and the value only when it is 0. Flooring
 * and comparing have no error to report and return their result directly. The tests share only one
 * constant and can run in any order.
 */
#include "console/numeric.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "console/error_messages.hpp"

namespace calcola {
namespace {

// The largest finite double: adding it to itself or doubling it must overflow.
constexpr double huge = std::numeric_limits<double>::max();

// The range is checked after rounding, so its two ends differ: 32767.5 goes to the even 32768 and
// overflows, while -32768.5 goes to the even -32768 and fits.
TEST(Numeric, ToInt16RoundsHalvesToEvenWithinSixteenBits) {
    struct Case {
        double x;
        int value;
        int error;
    };
    // clang-format off
    const Case cases[] = {
        {2.5, 2, 0},           {3.5, 4, 0},       {-0.5, 0, 0},       {-1.5, -2, 0},
        {-2.5, -2, 0},         {0.5, 0, 0},       {1.5, 2, 0},        {2.5000001, 3, 0},
        {-3.4999999, -3, 0},   {0.49999999999999994, 0, 0},           {-0.0, 0, 0},
        {32767.4, 32767, 0},   {32767.5, 0, 6},   {-32768.5, -32768, 0}, {-32768.6, 0, 6},
        {32766.5, 32766, 0},   {-32767.5, -32768, 0},                 {std::nan(""), 0, 6},
        {7146, 7146, 0},       {-229403, 0, 6},   {huge, 0, 6},       {-huge, 0, 6},
    };
    // clang-format on
    for (const Case& c : cases) {
        const Int16 result = to_int16(c.x);
        EXPECT_EQ(result.error, c.error) << c.x;
        // In the failing rows the expected value is only a filler 0.
        if (c.error == 0) {
            EXPECT_EQ(result.value, c.value) << c.x;
        }
    }
}

// floor_of and to_int16 round without the maths library: as std::floor and
// std::nearbyint do, over every quarter of the sixteen-bit range and past
// it, and at the values where a rounding of its own could go wrong.
TEST(Numeric, RoundingAsTheMathsLibraryRounds) {
    // Just below 0.5, adding a half and flooring would wrongly give 1. The values ending in 495.5
    // lie next to 2^52, from where doubles have no fraction left.
    std::vector<double> values = {-0.0,
                                  0.0,
                                  std::nextafter(0.5, 0.0),
                                  std::nextafter(-0.5, 0.0),
                                  std::nextafter(32767.5, 0.0),
                                  -32768.5,
                                  4503599627370495.5,
                                  -4503599627370495.5,
                                  1e300,
                                  -1e300,
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::denorm_min()};
    // Quarters are exact in binary, so every tie from -35000 to 35000 is a true tie.
    for (int quarter = -140'000; quarter <= 140'000; ++quarter) values.push_back(quarter / 4.0);
    for (const double x : values) {
        const double floor = floor_of(x);
        EXPECT_EQ(floor, std::floor(x)) << x;
        // -0.0 equals 0.0, so the comparison above cannot see a lost sign.
        EXPECT_EQ(std::signbit(floor), std::signbit(std::floor(x))) << x;
        const double nearest = std::nearbyint(x);
        const Int16 rounded = to_int16(x);
        // Decided on the rounded number, not on x; infinities fail it too and must overflow.
        if (nearest >= -32768 && nearest <= 32767) {
            EXPECT_EQ(rounded.error, 0) << x;
            EXPECT_EQ(rounded.value, nearest) << x;
        } else {
            EXPECT_EQ(rounded.error, error_code::overflow) << x;
        }
    }
    // NaN never equals itself, so it cannot join the list above.
    EXPECT_TRUE(std::isnan(floor_of(std::nan(""))));
}

TEST(Numeric, FunctionsAndTheirDomains) {
    struct Case {
        const char* property;
        // floor_of gives a bare double, so its rows pair it with error 0 to fit the table.
        Numeric result;
        double value;
        int error;
    };
    // clang-format off
    const Case cases[] = {
        {"floor of -2.5", {floor_of(-2.5), 0}, -3, 0},
        {"floor of a whole number", {floor_of(7), 0}, 7, 0},
        {"floor of a small negative number", {floor_of(-1e-300), 0}, -1, 0},
        {"floor just below a whole number", {floor_of(2.9999999999999996), 0}, 2, 0},
        {"floor at 2^52 and beyond", {floor_of(4503599627370497.0), 0}, 4503599627370497.0, 0},
        {"floor just below 2^52", {floor_of(4503599627370495.5), 0}, 4503599627370495.0, 0},
        {"floor of a huge negative number", {floor_of(-huge), 0}, -huge, 0},
        {"ln 1", natural_log(1), 0, 0},
        {"ln 0 is outside the domain", natural_log(0), 0, error_code::illegal_function_call},
        {"ln of a negative number", natural_log(-1), 0, error_code::illegal_function_call},
        {"10^7 exactly", raise_power(10, 7), 10'000'000, 0},
        {"0^0", raise_power(0, 0), 1, 0},
        {"0 to a positive power", raise_power(0, 3), 0, 0},
        {"0 to a negative power", raise_power(0, -1), 0, error_code::illegal_function_call},
        {"negative base, odd exponent", raise_power(-2, 3), -8, 0},
        {"negative base, even exponent", raise_power(-2, 4), 16, 0},
        {"negative base, fractional exponent", raise_power(-2, 0.5), 0, error_code::illegal_function_call},
        {"a power past the range", raise_power(10, 400), 0, error_code::overflow},
        {"a negative whole exponent", raise_power(2, -3), 0.125, 0},
        {"a fractional exponent", raise_power(4, 0.5), 2, 0},
        {"a sum past the range", add(huge, huge), 0, error_code::overflow},
        {"a product past the range", multiply(huge, 2), 0, error_code::overflow},
        {"a nonzero number divided by zero", divide(1, 0), 0, error_code::division_by_zero},
        {"zero divided by zero is invalid", divide(0, 0), 0, error_code::overflow},
        {"a tiny quotient passes silently", divide(1e-300, 1e300), 0, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(c.result.error, c.error) << c.property;
        if (c.error == 0) {
            // The tolerance is relative, so an expected 0 must be met exactly, as by 1e-300 /
            // 1e300, which underflows to 0 without an error.
            EXPECT_NEAR(c.result.value, c.value, std::fabs(c.value) * 1e-15) << c.property;
        }
    }
    // The table allows 1e-8 here, several times the gap of about 2e-9 between doubles near ten
    // million.
    EXPECT_EQ(raise_power(10, 7).value, 10'000'000.0) << "exact, not merely near";
    EXPECT_NEAR(natural_log(10).value, 2.302585092994046, 1e-15);
}

TEST(Numeric, Comparisons) {
    EXPECT_EQ(compare_numbers(1, 2), Comparison::less);
    EXPECT_EQ(compare_numbers(2, 2), Comparison::equal);
    EXPECT_EQ(compare_numbers(-0.0, 0.0), Comparison::equal);
    // Both lie past the sixteen-bit range and half apart: rounding them to whole numbers first
    // would make them equal.
    EXPECT_EQ(compare_numbers(50000, 49999.5), Comparison::greater);
}

}  // namespace
}  // namespace calcola
