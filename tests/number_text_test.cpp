/*
 * Checks how a double is written as text: a sign position, at most 16 significant digits and,
 * where the fixed form would need more than 16 places, an exponent marked with D. Three tables
 * pair values with their exact texts and run through expect_texts. The other two tests check that
 * the longest text stays inside the buffer and that random values read back as the same number
 * rounded to 16 digits.
 */
#include "console/number_text.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <random>
#include <string>

namespace calcola {
namespace {

struct TextRow {
    const char* property;
    double value;
    // The first character is the sign position, a blank or a minus, and it is there for zero and
    // the non-finite words too.
    const char* text;
};

const TextRow layout_rows[] = {
    {"zero", 0.0, " 0"},
    {"negative zero has no sign", -0.0, " 0"},
    {"one", 1.0, " 1"},
    {"minus one", -1.0, "-1"},
    {"no zero before the point", 0.5, " .5"},
    {"negative fraction", -0.5, "-.5"},
    {"whole number", 105.0, " 105"},
    {"trailing zeros restored", 50000.0, " 50000"},
    {"seven digits", 7182818.0, " 7182818"},
    {"fraction written out", 7.05078125, " 7.05078125"},
    {"16 digits after the point", 1.0 / 3.0, " .3333333333333333"},
    {"rounded down to 16 digits", 2.0 / 3.0, " .6666666666666666"},
    {"rounded to 16 digits, trailing zeros dropped", 0.1 + 0.2, " .3"},
    {"zeros after the point", 0.001, " .001"},
    {"smallest fixed power: q = -16", 1e-16, " .0000000000000001"},
    {"q = -17 takes the exponent form", 1.5e-16, " 1.5D-16"},
    {"double just below a power of ten", 1e-20, " 9.999999999999999D-21"},
    {"power of ten in the exponent form", 1e-30, " 1D-30"},
    {"two-digit exponent with a leading zero", 0.01234567890123456, " 1.234567890123456D-02"},
    {"16 digits before the point", 1e15, " 1000000000000000"},
    {"17 digits before the point take the exponent form", 1e16, " 1D+16"},
    {"large power of ten", 1e20, " 1D+20"},
    {"15 digits before the point and one after", 123456789012345.6, " 123456789012345.6"},
    {"17-digit whole number rounded up to 16 digits", 12345678901234567.0, " 1.234567890123457D+16"},
    {"power of two", std::ldexp(1.0, -20), " 9.5367431640625D-07"},
    {"negative with a point", -123.5, "-123.5"},
    {"three-digit exponent", 1.5e300, " 1.5D+300"},
};

// Rounding comes before the choice of form. The double nearest 1e-16 lies just below it, so its 16
// digits would be nines reaching down to the 32nd place; the carry turns them into a single 1 in
// the 16th place, and the fixed form fits.
const TextRow rounding_rows[] = {
    {"carry out of the first digit gives one", 1e-299, " 1D-299"},
    {"carry makes a fixed power of ten", 1e-7, " .0000001"},
    {"carry to the first fixed power q = -16", 1e-16, " .0000000000000001"},
    {"carry to a positive power", 1e24, " 1D+24"},
    {"carry through the nines: .29999999999999998889", 0.3, " .3"},
    {"rounded down in the last digit: .79999999999999993339", 0.1 + 0.7, " .7999999999999999"},
    {"16 nines stay", 9999999999999998.0, " 9999999999999998"},
    {"16 digits below one", 1.0 - std::ldexp(1.0, -53), " .9999999999999999"},
    {"largest double", DBL_MAX, " 1.797693134862316D+308"},
    {"smallest normal", DBL_MIN, " 2.225073858507201D-308"},
    {"smallest subnormal", std::numeric_limits<double>::denorm_min(), " 4.940656458412465D-324"},
    {"negative three-digit exponent", -1e-100, "-1D-100"},
    {"exponent 99 keeps two digits", 1e99, " 1D+99"},
    {"the longest text", -1.234567890123456e-300, "-1.234567890123456D-300"},
};

const TextRow non_finite_rows[] = {
    {"positive infinity", std::numeric_limits<double>::infinity(), " INF"},
    {"negative infinity", -std::numeric_limits<double>::infinity(), "-INF"},
    {"not a number", std::numeric_limits<double>::quiet_NaN(), " NAN"},
};

// The tables arrive as pointers and lose their length, so the callers take the count with
// std::size while the array type is still known.
void expect_texts(const TextRow* rows, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        EXPECT_EQ(number_text(rows[i].value), rows[i].text) << rows[i].property;
    }
}

TEST(NumberText, LayoutOfTheWorkedExamples) { expect_texts(layout_rows, std::size(layout_rows)); }

TEST(NumberText, RoundingAndCarry) { expect_texts(rounding_rows, std::size(rounding_rows)); }

TEST(NumberText, NonFiniteValuesGetAWordAndNoCrash) { expect_texts(non_finite_rows, std::size(non_finite_rows)); }

TEST(NumberText, LongestTextFitsTheCapacityExactly) {
    // One byte more than the capacity, to hold a mark that must survive. The longest text is a
    // sign, a digit, the point, 15 digits and a five-character exponent, 23 in all; a terminating
    // zero after it would destroy the mark.
    char buffer[number_text_capacity + 1];
    buffer[number_text_capacity] = '#';
    EXPECT_EQ(write_number_text(-1.234567890123456e-300, buffer), number_text_capacity);
    EXPECT_EQ(buffer[number_text_capacity], '#') << "nothing is written past the capacity";
}

// Reads a number text back: the body with D for the exponent.
double read_back(const std::string& text) {
    // The sign position is cut off here and applied at the end, so a leading blank and a minus are
    // treated alike.
    std::string body = text.substr(1);
    // strtod knows E but not D as the mark of a decimal exponent.
    if (const auto mark = body.find('D'); mark != std::string::npos) body[mark] = 'E';
    return (text[0] == '-' ? -1 : 1) * std::strtod(body.c_str(), nullptr);
}

TEST(NumberText, EveryTextReadsBackAsTheValueRoundedTo16Digits) {
    // Exponents across the whole range, so that both forms and both widths
    // of the exponent are met, with digits that are rarely round.
    std::mt19937_64 random(42);
    for (int i = 0; i < 20000; ++i) {
        // The power of two runs from -1070 to 1029. The low end gives subnormals, and the top few
        // powers can give infinity, which also passes because strtod reads INF from both texts.
        const double value =
            std::ldexp(std::uniform_real_distribution<double>(-1, 1)(random), static_cast<int>(random() % 2100) - 1070);
        const std::string text = number_text(value);
        char rounded[40];
        // One digit before the point and 15 after it make 16 significant digits, the same
        // precision as the text under test. The two are compared as doubles, so their different
        // layouts do not matter.
        std::snprintf(rounded, sizeof rounded, "%.15e", value);
        ASSERT_EQ(read_back(text), std::strtod(rounded, nullptr)) << text;
        ASSERT_LE(text.size(), number_text_capacity);
        const bool exponent_form = text.find('D') != std::string::npos;
        // Takes off the sign position and the point. Zeros directly after the point still count,
        // since the fixed form is limited by places: .0000000000000001 uses all 16.
        const std::size_t digits = text.size() - 1 - (text.find('.') != std::string::npos ? 1 : 0);
        if (!exponent_form) {
            ASSERT_LE(digits, 16u) << text;
        }
    }
}

}  // namespace
}  // namespace calcola
