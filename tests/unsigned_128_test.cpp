/*
 * Checks the 128-bit arithmetic in two ways. Fixed cases with expected halves written out cover
 * products, shifts, sums, differences and order, and they run on every target. Where the compiler
 * has its own 128-bit integer, random operands go through both implementations and the results
 * must be equal. An Unsigned128 in braces gives its high half first, so {1, 0} is 2^64.
 */
#include "console/unsigned_128.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace calcola {
namespace {

struct ProductRow {
    const char* property;
    std::uint64_t a;
    std::uint64_t b;
    Unsigned128 product;
};

// Worked by hand, so that the targets without a 128-bit integer check the
// carries too.
const ProductRow product_rows[] = {
    {"zero", 0, UINT64_MAX, {0, 0}},
    {"one", 1, UINT64_MAX, {0, UINT64_MAX}},
    {"largest square: every column carries", UINT64_MAX, UINT64_MAX, {0xFFFFFFFFFFFFFFFE, 1}},
    {"2^32 x 2^32 crosses into the high half", 0x100000000, 0x100000000, {1, 0}},
    {"a 32-bit factor", 0xFFFFFFFF, 0xFFFFFFFF00000001, {0xFFFFFFFE, 0x1FFFFFFFF}},
    {"top bits", 0x8000000000000000, 0x8000000000000000, {0x4000000000000000, 0}},
    {"10^19 squared", 10000000000000000000u, 10000000000000000000u, {0x4B3B4CA85A86C47A, 0x098A224000000000}},
};

// Each row runs in both orders, since a product built from partial products may carry differently
// when the factors swap. Largest square: (2^64 - 1)^2 = 2^128 - 2^65 + 1, so the high half is 2^64
// - 2 and the low half 1.
TEST(Unsigned128, FullProductsOfWorkedRows) {
    for (const ProductRow& row : product_rows) {
        EXPECT_EQ(full_product(row.a, row.b), row.product) << row.property;
        EXPECT_EQ(full_product(row.b, row.a), row.product) << row.property << " (commuted)";
    }
}

TEST(Unsigned128, ShiftsCarryBitsAcrossTheHalves) {
    const Unsigned128 x{0x0123456789ABCDEF, 0xFEDCBA9876543210};
    EXPECT_EQ(x >> 0, x);
    EXPECT_EQ(x << 0, x);
    // The last hex digit of the high half, F, becomes the first digit of the low half.
    EXPECT_EQ(x >> 4, (Unsigned128{0x00123456789ABCDE, 0xFFEDCBA987654321}));
    EXPECT_EQ(x << 4, (Unsigned128{0x123456789ABCDEFF, 0xEDCBA98765432100}));
    EXPECT_EQ(x >> 64, (Unsigned128{0, 0x0123456789ABCDEF}));
    EXPECT_EQ(x << 64, (Unsigned128{0xFEDCBA9876543210, 0}));
    // The top hex digit of x is 0, so its bit 127 is clear and nothing is left.
    EXPECT_EQ(x >> 127, (Unsigned128{0, 0}));
    EXPECT_EQ(widened(1) << 127, (Unsigned128{0x8000000000000000, 0}));
}

TEST(Unsigned128, SumsAndDifferencesCarryAndWrap) {
    const Unsigned128 all_ones{UINT64_MAX, UINT64_MAX};
    EXPECT_EQ(widened(UINT64_MAX) + widened(1), (Unsigned128{1, 0}));
    // Sums wrap modulo 2^128, with the carry out of the high half dropped.
    EXPECT_EQ(all_ones + widened(1), (Unsigned128{0, 0}));
    EXPECT_EQ((Unsigned128{1, 0}) - widened(1), widened(UINT64_MAX));
    EXPECT_EQ(widened(0) - widened(1), all_ones);
    EXPECT_LT(widened(UINT64_MAX), (Unsigned128{1, 0}));
    EXPECT_GT((Unsigned128{1, 0}), (Unsigned128{0, UINT64_MAX}));
}

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 CompilersUnsigned128;

// The high half is widened before the shift, because shifting a 64-bit value by 64 is undefined.
CompilersUnsigned128 compilers(Unsigned128 x) { return CompilersUnsigned128{x.high} << 64 | x.low; }

// Operands with runs of ones and zeros now and then, where the carries are.
std::uint64_t random_operand(std::mt19937_64& random) {
    const std::uint64_t bits = random();
    // A quarter of the operands get 32 low ones, a quarter lose 0 to 63 leading bits, and half
    // stay as drawn.
    switch (random() % 4) {
        case 0: return bits | 0xFFFFFFFF;
        case 1: return bits >> (random() % 64);
        default: return bits;
    }
}

TEST(Unsigned128, AgreesWithTheCompilersOwnIntegerWhereThereIsOne) {
    // The fixed seed repeats the same operands in each run, so a failure can be reproduced.
    std::mt19937_64 random(128);
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t a = random_operand(random);
        const std::uint64_t b = random_operand(random);
        const Unsigned128 product = full_product(a, b);
        ASSERT_EQ(compilers(product), CompilersUnsigned128{a} * b) << std::hex << a << " x " << b;
        const Unsigned128 other{random_operand(random), random_operand(random)};
        // Places stay within 0 to 127, as the compiler's type leaves a shift by 128 undefined.
        const int places = static_cast<int>(random() % 128);
        ASSERT_EQ(compilers(product >> places), compilers(product) >> places) << places;
        ASSERT_EQ(compilers(product << places), compilers(product) << places) << places;
        ASSERT_EQ(compilers(product + other), compilers(product) + compilers(other));
        ASSERT_EQ(compilers(product - other), compilers(product) - compilers(other));
        ASSERT_EQ(compilers(product & other), (compilers(product) & compilers(other)));
        ASSERT_EQ(product < other, compilers(product) < compilers(other));
    }
}
#endif

}  // namespace
}  // namespace calcola
