/*
 * Checks arithmetic on numbers made of a 64-bit significand and a power of two, against
 * hand-worked rows and against the exact big-integer model. The tests go from the parts to the
 * whole: the table of powers of ten, multiplication, rounding to a double, and then scaling, which
 * chains table lookups and products. exact carries a value over to the model, whose compare looks
 * at the value alone, so normalisation is checked separately. The random tests use fixed seeds, so
 * a failure comes back on the next run.
 */
#include "console/extended_real.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <random>

#include "exact_binary.hpp"

namespace calcola {
namespace {

using test_support::BigNatural;
using test_support::ExactBinary;

// Both forms mean significand x 2^exponent with the significand as a whole number, so the fields
// carry over unchanged: 1 is 2^63 with exponent -63.
ExactBinary exact(ExtendedReal x) { return {BigNatural(x.significand), x.exponent}; }

// Normalised means that the top bit is set. Zero, held as {0, 0}, does not pass.
bool is_normalised(ExtendedReal x) { return x.significand >> 63 == 1; }

TEST(ExtendedRealTables, EveryPowerOfTenIsItsExactValueRoundedTo64Bits) {
    // weight is the base raised to place, so n is the power that the digit stands for: in base 8,
    // digit 3 at place 1 means 10^24. Digit 0 is left out, as it would only multiply by 1.
    for (int place = 0, weight = 1; place < power_digit_places; ++place, weight *= power_digit_base) {
        for (int digit = 1; digit < power_digit_base; ++digit) {
            const int n = digit * weight;
            const ExtendedReal power = power_of_ten(place, digit);
            const ExtendedReal reciprocal = reciprocal_power_of_ten(place, digit);
            EXPECT_TRUE(is_normalised(power) && is_normalised(reciprocal)) << n;
            EXPECT_EQ(compare(exact(power), test_support::power_of_ten_to_64_bits(n)), 0) << "10^" << n;
            EXPECT_EQ(compare(exact(reciprocal), test_support::power_of_ten_to_64_bits(-n)), 0) << "10^-" << n;
        }
    }
}

struct ProductRow {
    const char* property;
    ExtendedReal a;
    ExtendedReal b;
    ExtendedReal product;
};

// The first row is 10 x 100 = 1000: 0xA0... with exponent -60 is 10, and 0xC8... with exponent -57
// is 100. A product of two normalised significands has 127 or 128 bits, so 63 or 64 are dropped
// and added to the exponent. In the odd tie the exact result ends in 1.5 units, and the even
// neighbour is 2.
const ProductRow product_rows[] = {
    {"exact product of small integers",
     {0xA000000000000000, -60},
     {0xC800000000000000, -57},
     {0xFA00000000000000, -54}},
    {"127-bit product, below half: down", {0x8000000000000001, 0}, {0x8000000000000001, 0}, {0x8000000000000002, 63}},
    {"tie with an odd kept part: up to even",
     {0x8000000000000001, 0},
     {0xC000000000000000, 0},
     {0xC000000000000002, 63}},
    {"tie with an even kept part: stays", {0x8000000000000003, 0}, {0xC000000000000000, 0}, {0xC000000000000004, 63}},
    {"128-bit product drops 64 bits", {0xFFFFFFFFFFFFFFFF, -10}, {0xFFFFFFFFFFFFFFFF, 20}, {0xFFFFFFFFFFFFFFFE, 74}},
    {"rounding up to 2^64 carries into the exponent",
     {0xC813E268C386BBC4, 5},
     {0xA3C6C1CBAF5072DC, -7},
     {0x8000000000000000, 62}},
    {"zero times anything is zero", {0, 0}, {0x8000000000000000, 100}, {0, 0}},
};

TEST(ExtendedRealMultiply, RoundsEveryProductToNearestEven) {
    for (const ProductRow& row : product_rows) {
        EXPECT_EQ(multiply(row.a, row.b), row.product) << row.property;
        // The operands are also swapped, so a rounding that treats the two sides differently shows
        // up.
        EXPECT_EQ(multiply(row.b, row.a), row.product) << row.property << " (commuted)";
    }
}

// Setting the top bit makes any random word a normalised significand.
std::uint64_t random_significand(std::mt19937_64& random) { return random() | std::uint64_t{1} << 63; }

TEST(ExtendedRealMultiply, AgreesWithExactProductsRounded) {
    std::mt19937_64 random(20240601);
    for (int i = 0; i < 3000; ++i) {
        // Low bits cleared now and then, to reach exact products and ties.
        const int cleared = static_cast<int>(random() % 64);
        // Shifting right and back clears the low bits. With 63 cleared only the top bit is left,
        // and the product is exact.
        const ExtendedReal a{random_significand(random) >> cleared << cleared, static_cast<int>(random() % 200) - 100};
        const ExtendedReal b{random_significand(random), static_cast<int>(random() % 200) - 100};
        const ExtendedReal product = multiply(a, b);
        // Needed beside the comparison below, which would accept the right value in an
        // unnormalised form.
        ASSERT_TRUE(is_normalised(product));
        const ExactBinary expected =
            test_support::round_to_bits({exact(a).mantissa.times(exact(b).mantissa), a.exponent + b.exponent}, 64);
        ASSERT_EQ(compare(exact(product), expected), 0) << std::hex << a.significand << " x " << b.significand;
    }
}

struct DoubleRow {
    const char* property;
    ExtendedReal x;
    std::uint64_t bits;
};

// A normal double keeps 53 of the 64 bits, so its last place is worth 0x800 and a tie shows as
// 0x400 in the low bits. Below the normals the last place stays at 2^-1074 and fewer bits are
// kept: 0xA0... with exponent -1136 is 2.5 of those units and goes to 2.
const DoubleRow double_rows[] = {
    {"zero", {0, 0}, 0},
    {"one", {0x8000000000000000, -63}, 0x3FF0000000000000},
    {"tie with an even kept part: down", {0x8000000000000400, -63}, 0x3FF0000000000000},
    {"tie with an odd kept part: up", {0x8000000000000C00, -63}, 0x3FF0000000000002},
    {"just above a tie: up", {0x8000000000000401, -63}, 0x3FF0000000000001},
    {"just below a tie: down", {0x80000000000003FF, -63}, 0x3FF0000000000000},
    {"carry to the next power of two", {0xFFFFFFFFFFFFFC00, -63}, 0x4000000000000000},
    {"largest double exactly", {0xFFFFFFFFFFFFF800, 960}, 0x7FEFFFFFFFFFFFFF},
    {"just below the range limit: largest double", {0xFFFFFFFFFFFFFBFF, 960}, 0x7FEFFFFFFFFFFFFF},
    {"smallest normal", {0x8000000000000000, -1085}, 0x0010000000000000},
    {"largest subnormal rounded up into the normals", {0xFFFFFFFFFFFFF800, -1086}, 0x0010000000000000},
    {"subnormal, three last bits", {0xC000000000000000, -1136}, 0x0000000000000003},
    {"subnormal tie with an even kept part: stays", {0xA000000000000000, -1136}, 0x0000000000000002},
    {"subnormal tie with an odd kept part: up", {0xE000000000000000, -1136}, 0x0000000000000004},
    {"smallest subnormal", {0x8000000000000000, -1137}, 0x0000000000000001},
    {"half the smallest subnormal: tie to zero", {0x8000000000000000, -1138}, 0},
    {"just above half the smallest subnormal", {0x8000000000000001, -1138}, 0x0000000000000001},
    {"below half the smallest subnormal", {0xFFFFFFFFFFFFFFFF, -1139}, 0},
    {"far below the range", {0x8000000000000000, -5000}, 0},
};

TEST(ExtendedRealToDouble, RoundsToNearestEvenWithSubnormals) {
    for (const DoubleRow& row : double_rows) {
        // Bits are compared so that a failure shows the exact pattern and a zero must be positive.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(round_to_double(row.x)), row.bits) << row.property;
    }
}

// The limit is 2^1024 - 2^970, halfway between the largest double and 2^1024; the tie goes to the
// even side, which is out of range. The last line shows that the exponent alone does not decide:
// zero is in range whatever its exponent.
TEST(ExtendedRealToDouble, RangeLimitIsTheFirstValueThatRoundsPastTheLargestDouble) {
    EXPECT_FALSE(passes_double_range({0xFFFFFFFFFFFFFBFF, 960}));
    EXPECT_TRUE(passes_double_range({0xFFFFFFFFFFFFFC00, 960}));
    EXPECT_TRUE(passes_double_range({0x8000000000000000, 961}));
    EXPECT_FALSE(passes_double_range({0xFFFFFFFFFFFFFFFF, 959}));
    EXPECT_FALSE(passes_double_range({0, 5000}));
}

TEST(ExtendedRealToDouble, AgreesWithExactRoundingOverTheWholeRange) {
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        // Rounding a normal value drops 11 bits. With 10 cleared, only the half bit can be left
        // among them, so exact ties turn up often.
        const int cleared = static_cast<int>(random() % 16);
        // Exponents run from -1150, where every value rounds to zero, through the subnormals up to
        // 959.
        const ExtendedReal x{random_significand(random) >> cleared << cleared,
                             static_cast<int>(random() % 2110) - 1150};
        // The model's nearest_double holds only below the range limit.
        if (passes_double_range(x)) continue;
        ASSERT_EQ(round_to_double(x), test_support::nearest_double(exact(x)))
            << std::hex << x.significand << std::dec << " x 2^" << x.exponent;
    }
}

TEST(ExtendedRealScale, MultipliesDigitByDigitLowestPlaceFirst) {
    // Order matters: every product is rounded, so a different order or a
    // single combined factor gives different last bits for some powers.
    const ExtendedReal starts[] = {extended_from_integer(1), extended_from_integer(999999999999999999),
                                   extended_from_integer(123456789012345678)};
    for (const ExtendedReal start : starts) {
        // 511 is 7 x 64 + 7 x 8 + 7, the largest power that three base-8 digits can express. As an
        // example, 100 is 1 x 64 + 4 x 8 + 4, so the factors are 10^4, 10^32 and 10^64, in that
        // order.
        for (int power = -511; power <= 511; ++power) {
            ASSERT_EQ(compare(exact(scale_by_power_of_ten(start, power)),
                              test_support::scale_in_three_roundings(exact(start), power)),
                      0)
                << std::hex << start.significand << std::dec << " x 10^" << power;
        }
    }
}

// The integer is shifted left until its top bit is set, and the exponent makes up for the shift:
// 999999999999999999 has 60 bits, so it moves by 4 and gets exponent -4. UINT64_MAX needs no
// shift. Zero has no bit to move up and is expected as {0, 0}.
TEST(ExtendedRealFromInteger, IsExactAndNormalised) {
    EXPECT_EQ(extended_from_integer(0), (ExtendedReal{0, 0}));
    EXPECT_EQ(extended_from_integer(1), (ExtendedReal{0x8000000000000000, -63}));
    EXPECT_EQ(extended_from_integer(999999999999999999), (ExtendedReal{0xDE0B6B3A763FFFF0, -4}));
    EXPECT_EQ(extended_from_integer(UINT64_MAX), (ExtendedReal{UINT64_MAX, 0}));
}

}  // namespace
}  // namespace calcola
