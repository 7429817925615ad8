/*
 * Checks how typed text becomes a number: the verdict, the index where reading stopped and the
 * value down to its last bit. The first tests feed tables of entries through expect_scans and
 * cover decimal syntax, type suffixes and the hexadecimal and octal forms. The later ones turn to
 * rounding. Decimal values follow a rule of 18 digits and rounded products that can miss the
 * correctly rounded double by one step, so results are compared both with an exact model of the
 * rule, decimal_by_rule, and with strtod.
 */
#include "console/scan_number.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "exact_binary.hpp"

namespace calcola {
namespace {

constexpr EntryVerdict accepted = EntryVerdict::accepted;
constexpr EntryVerdict overflow = EntryVerdict::overflow;
constexpr EntryVerdict mismatch = EntryVerdict::type_mismatch;

struct ScanRow {
    std::string entry;
    EntryVerdict verdict;
    // The index of the first byte not taken. Skipped blanks and a suffix count as taken, so "42  "
    // ends at 4 and "5 %" at 3.
    std::size_t end;
    double value;  // compared bit for bit: +0 and -0 differ
};

void expect_scans(const char* property, const std::vector<ScanRow>& rows) {
    for (const ScanRow& row : rows) {
        const NumberScan scan = scan_number(row.entry, 0);
        EXPECT_EQ(scan.verdict, row.verdict) << property << ": " << row.entry;
        EXPECT_EQ(scan.end, row.end) << property << ": " << row.entry;
        // == would accept -0 for +0, so the bits are compared. This runs for refused entries too:
        // with an overflow or a type mismatch the value must be +0.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(scan.value), std::bit_cast<std::uint64_t>(row.value))
            << property << ": " << row.entry << " gave " << scan.value;
    }
}

// E and D mark the exponent in either case, and an exponent without digits counts as 0, so "1E+"
// is 1 and all three bytes are taken.
TEST(ScanNumber, DecimalSyntaxWithBlanksAnywhere) {
    // clang-format off
    expect_scans("syntax", {
        {"42", accepted, 2, 42},
        {"+42", accepted, 3, 42},
        {"4 2", accepted, 3, 42},
        {"- 42", accepted, 4, -42},
        {"42  ", accepted, 4, 42},
        {".5", accepted, 2, 0.5},
        {"5.", accepted, 2, 5},
        {"1.000", accepted, 5, 1},
        {" 1 . 2 5 ", accepted, 9, 1.25},
        {"1E3", accepted, 3, 1000},
        {"1e3", accepted, 3, 1000},
        {"1D3", accepted, 3, 1000},
        {"1d+3", accepted, 4, 1000},
        {"1 E 3", accepted, 5, 1000},
        {"1E - 3", accepted, 6, 0.001},
        {"1E", accepted, 2, 1},
        {"1E+", accepted, 3, 1},
        {"12d", accepted, 3, 12},
    });
    // clang-format on
}

// The verdict stays accepted even when nothing could be read, as for "abc"; only the end index
// shows that bytes are left over. A sign is taken at the start or after the exponent letter, so
// "1+5" stops at the plus, and an exponent takes no point, so "1E5.5" stops after the 5.
TEST(ScanNumber, AByteOutsideTheSyntaxEndsTheNumber) {
    // clang-format off
    expect_scans("end", {
        {"2,5", accepted, 1, 2},
        {"12abc", accepted, 2, 12},
        {"1+5", accepted, 1, 1},
        {"1.2.3", accepted, 3, 1.2},
        {"1E5.5", accepted, 3, 1e5},
        {"abc", accepted, 0, 0},
        {"..", accepted, 1, 0},
    });
    // clang-format on
}

// The minus is dropped whenever the result is zero, whether the digits were zero or the value was
// too small, as with -1E-400. Zero digits also keep a huge exponent from counting as an overflow.
TEST(ScanNumber, NoDigitsGiveZeroAndZeroHasNoSign) {
    // clang-format off
    expect_scans("zero", {
        {"", accepted, 0, 0},
        {"   ", accepted, 3, 0},
        {".", accepted, 1, 0},
        {"-", accepted, 1, 0},
        {"+", accepted, 1, 0},
        {"E5", accepted, 2, 0},
        {"-0", accepted, 2, 0},
        {"-0.000E7", accepted, 8, 0},
        {"0E99999", accepted, 7, 0},
        {"-1E-400", accepted, 7, 0},
    });
    // clang-format on
}

// Leading zeros do not use up the significant digits, and zeros beyond the digits kept still shift
// the exponent: a 1 with 200 zeros and E-190 gives 10^10. Neither the number of digits nor the
// exponent is judged alone, only the value they form together.
TEST(ScanNumber, DigitsExponentsAndTheirLimits) {
    // clang-format off
    expect_scans("limits", {
        {"000000000000000000000000042", accepted, 27, 42},
        {"." + std::string(30, '0') + "15", accepted, 33, 1.5e-31},
        {"1" + std::string(200, '0') + "E-190", accepted, 206, 1e10},
        {"1E308", accepted, 5, 1e308},
        {"1E309", overflow, 5, 0},
        {"-1E309", overflow, 6, 0},
        {"1E99999", overflow, 7, 0},  // the exponent stops growing at 32767
        {"1E-99999", accepted, 8, 0},
        {".0001E-320", accepted, 10, 0},
        {"1E400%", overflow, 5, 0},  // the value is formed before the suffix is read
    });
    // clang-format on
}

// The suffix % wants a whole number written without point or exponent, so "5.%" and "1E2%" fail
// although their values are whole. The range is checked with the sign applied, which lets -32768%
// pass and refuses 32768%. A mismatch is reported after the suffix has been taken, so the end
// index lies behind it.
TEST(ScanNumber, SuffixesAndTheirTypeMismatches) {
    // clang-format off
    expect_scans("suffix", {
        {"5%", accepted, 2, 5},
        {"5&", accepted, 2, 5},
        {"5#", accepted, 2, 5},
        {"5!", accepted, 2, 5},
        {"5.5#", accepted, 4, 5.5},
        {"1E3!", accepted, 4, 1000},
        {"5 %", accepted, 3, 5},
        {"%", accepted, 1, 0},
        {"32767%", accepted, 6, 32767},
        {"-32768%", accepted, 7, -32768},
        {"32768%", mismatch, 6, 0},
        {"40000%", mismatch, 6, 0},
        {"5.5%", mismatch, 4, 0},
        {"5.%", mismatch, 3, 0},
        {"1E2%", mismatch, 4, 0},
        {"2147483647&", accepted, 11, 2147483647},
        {"-2147483648&", accepted, 12, -2147483648.0},
        {"2147483648&", mismatch, 11, 0},
        {"5.5&", mismatch, 4, 0},
        {"5%%", accepted, 2, 5},
    });
    // clang-format on
}

// Without a letter the digits are octal, so "&18" stops before the 8 and gives 1. Blanks are not
// skipped in these forms, unlike in decimal numbers, but a sign may follow the prefix.
TEST(ScanNumber, HexadecimalAndOctalForms) {
    // clang-format off
    expect_scans("based", {
        {"&H1F", accepted, 4, 31},
        {"&h1f", accepted, 4, 31},
        {"&O17", accepted, 4, 15},
        {"&o17", accepted, 4, 15},
        {"&17", accepted, 3, 15},
        {"&18", accepted, 2, 1},
        {"&H", accepted, 2, 0},
        {"&", accepted, 1, 0},
        {"&H 1F", accepted, 2, 0},
        {"&HG", accepted, 2, 0},
        {"&H+1F", accepted, 5, 31},
        {"&-17", accepted, 4, -15},
    });
    // clang-format on
}

// A value that fits 16 bits is read as a signed 16-bit number, a larger one as signed 32 bits:
// FFFF is -1 but 10000 is 65536. The sign is applied before the width is chosen. -FFFF no longer
// fits 16 bits and stays -65535; negating the reading of FFFF would give 1 instead.
TEST(ScanNumber, BasedFormsReadAs16Or32SignedBits) {
    // clang-format off
    expect_scans("reading", {
        {"&H7FFF", accepted, 6, 32767},
        {"&H8000", accepted, 6, -32768},
        {"&HFFFF", accepted, 6, -1},
        {"&H10000", accepted, 7, 65536},
        {"&HFFFFFFFF", accepted, 10, -1},
        {"&H80000000", accepted, 10, -2147483648.0},
        {"&H-1", accepted, 4, -1},
        {"&H-8000", accepted, 7, -32768},
        {"&H-FFFF", accepted, 7, -65535},
        {"&HFFFF&", accepted, 7, 65535},
        {"&H1F#", accepted, 5, 31},
        {"&H1F %", accepted, 4, 31},  // no blanks inside this form
    });
    // clang-format on
}

// & checks the digits' value with the sign applied; % checks the reading, so
// the same digits can pass one and fail the other.
TEST(ScanNumber, BasedSuffixesCheckTheWrittenValueOrTheReading) {
    // clang-format off
    expect_scans("based suffix", {
        {"&H7FFFFFFF&", accepted, 11, 2147483647},
        {"&O17777777777&", accepted, 14, 2147483647},
        {"&H-80000000&", accepted, 12, -2147483648.0},
        {"&H-8000&", accepted, 8, -32768},
        {"&H-0&", accepted, 5, 0},
        {"&H80000000&", mismatch, 11, 0},
        {"&O20000000000&", mismatch, 14, 0},
        {"&H-80000001&", mismatch, 12, 0},
        {"&HFFFFFFFF&", mismatch, 11, 0},
        {"&O37777777777&", mismatch, 14, 0},
        {"&H-FFFFFFFF&", mismatch, 12, 0},
        {"&H-E8FE5ADF&", mismatch, 12, 0},
        {"&HFFFF%", accepted, 7, -1},
        {"&H-1%", accepted, 5, -1},
        {"&H-8000%", accepted, 8, -32768},
        {"&HFFFFFFFF%", accepted, 11, -1},
        {"&HFFFF8000%", accepted, 11, -32768},
        {"&H10000%", mismatch, 8, 0},
        {"&HFFFF7FFF%", mismatch, 11, 0},
        {"&H-FFFF%", mismatch, 8, 0},
    });
    // clang-format on
}

// Reading stops right after the digit that takes the value past 32 bits, and the low 32 bits are
// kept. Of &H1234567890 the 9 is the last digit taken, which leaves 23456789 and the 0 unread at
// index 11. For &H100000000 the low bits are 0, so % accepts it, while & judges the uncut value
// and refuses.
TEST(ScanNumber, BasedDigitsPast32BitsAreCutAfterTheDigitThatOverflowed) {
    // clang-format off
    expect_scans("cut", {
        {"&H123456789", accepted, 11, 0x23456789},
        {"&H1234567890", accepted, 11, 0x23456789},
        {"&HFFFFFFFFF", accepted, 11, -1},
        {"&O37777777777", accepted, 13, -1},
        {"&O40000000000", accepted, 13, 0},
        {"&H100000000%", accepted, 12, 0},   // the suffix follows the last digit read
        {"&H100000000&", mismatch, 12, 0},  // & sees the digits' value before the cut
        {"&H-100000000&", mismatch, 13, 0},
    });
    // clang-format on
}

// ---- Values against the rule computed exactly ------------------------------

std::uint64_t bits_of(double x) { return std::bit_cast<std::uint64_t>(x); }

// The first 18 significant digits filled up with zeros, and e, such that
// the number written is M x 10^e.
struct Decomposition {
    // Holds 18 digits with the first one not 0, so it lies between 10^17 and 10^18 and fits 64
    // bits.
    std::uint64_t m;
    int e;
};

// Where the rule's result stands beside the double nearest to the entry as written. not_compared
// is for an entry whose correct rounding is already infinite while the cut to 18 digits keeps it
// in range.
enum class Versus { correctly_rounded, one_below, one_above, not_compared };

// An example of a cut that matters is 1000000000000000065. Doubles are 128 apart there, so the
// midpoint above 10^18 ends in 64 and correct rounding goes up. Keeping 18 digits leaves
// 1000000000000000060, below the midpoint, and the result is one step lower.
struct HardRow {
    const char* property;
    std::string entry;
    // Written out in the row and not taken from the scanner, so a mistake in how the scanner
    // collects digits cannot carry over into the expected value.
    Decomposition written;
    Versus versus;  // against the correctly rounded value of the entry
};

// clang-format off
const HardRow hard_rows[] = {
    {"midpoint rebuilt exactly in 64 bits, tie to even down", "9007199254740993", {900719925474099300, -2},
     Versus::correctly_rounded},
    {"midpoint rebuilt exactly in 64 bits, tie to even up", "9007199254740995", {900719925474099500, -2},
     Versus::correctly_rounded},
    {"exact midpoint 10^23", "1E23", {100000000000000000, 6}, Versus::correctly_rounded},
    {"exact 18-digit midpoint, tie down", "100000000000000008", {100000000000000008, 0}, Versus::correctly_rounded},
    {"exact 18-digit midpoint, tie up", "100000000000000024", {100000000000000024, 0}, Versus::correctly_rounded},
    {"the 19th digit is cut, not rounded", "1000000000000000065", {100000000000000006, 1}, Versus::one_below},
    {"digits past the 18th do not count", "1000000000000000069999", {100000000000000006, 4}, Versus::one_below},
    {"three roundings land below a midpoint", "8754828627438495E274", {875482862743849500, 272},
     Versus::one_below},
    {"a rounded reciprocal lands below a midpoint", "25626089583469831E-44", {256260895834698310, -45},
     Versus::one_below},
    {"a rounded reciprocal lands above a midpoint", "29024719911831262E-45", {290247199118312620, -46},
     Versus::one_above},
    {"double rounding: the 64-bit product lands on a midpoint", "83E25", {830000000000000000, 9},
     Versus::one_above},
    {"double rounding after a reciprocal", "2.91E-11", {291000000000000000, -28}, Versus::one_above},
    {"subnormal result one step above", "7206975503801432E-330", {720697550380143200, -332}, Versus::one_above},
    {"smallest subnormal", "4.9406564584124654E-324", {494065645841246540, -341}, Versus::correctly_rounded},
    {"just below half the smallest subnormal", "2.47032822920623272E-324", {247032822920623272, -341},
     Versus::correctly_rounded},
    {"just above half the smallest subnormal", "2.47032822920623273E-324", {247032822920623273, -341},
     Versus::correctly_rounded},
    {"largest subnormal", "2.2250738585072009E-308", {222507385850720090, -325}, Versus::correctly_rounded},
    {"smallest normal", "2.2250738585072014E-308", {222507385850720140, -325}, Versus::correctly_rounded},
    {"largest double", "1.7976931348623157E308", {179769313486231570, 291}, Versus::correctly_rounded},
    {"last 18-digit value below the range limit", "179769313486231580E291", {179769313486231580, 291},
     Versus::correctly_rounded},
    {"a cut keeps a value past the limit in range", "1797693134862315809E290", {179769313486231580, 291},
     Versus::not_compared},
};
// clang-format on

TEST(ScanNumber, HardRoundingsFollowTheRuleExactly) {
    for (const HardRow& row : hard_rows) {
        const NumberScan scan = scan_number(row.entry, 0);
        // The model works from the row's digits and exponent alone. The scan must match it to the
        // bit, even where that differs from correct rounding.
        const test_support::RuleResult rule = test_support::decimal_by_rule(row.written.m, row.written.e);
        // All these rows lie in range, the last ones only just, so an overflow in the model stops
        // the test before its value is used.
        ASSERT_FALSE(rule.overflow) << row.property;
        EXPECT_EQ(scan.verdict, EntryVerdict::accepted) << row.property;
        EXPECT_EQ(bits_of(scan.value), bits_of(rule.value)) << row.property << ": " << row.entry;

        // strtod sees the whole entry, including the digits past the 18th, and serves as the
        // measure of correct rounding.
        const double correct = std::strtod(row.entry.c_str(), nullptr);
        switch (row.versus) {
            case Versus::correctly_rounded: EXPECT_EQ(scan.value, correct) << row.property; break;
            // The entries in this table are positive, so a step toward 0 is the next smaller
            // double and a step toward DBL_MAX the next larger one.
            case Versus::one_below: EXPECT_EQ(scan.value, std::nextafter(correct, 0.0)) << row.property; break;
            case Versus::one_above: EXPECT_EQ(scan.value, std::nextafter(correct, DBL_MAX)) << row.property; break;
            case Versus::not_compared: break;
        }
    }
}

TEST(ScanNumber, OverflowStartsAtTheFirst18DigitValueWhoseProductReachesTheLimit) {
    // The limit (2 - 2^-53) x 2^1023 is 179769313486231580.79... x 10^291;
    // with the roundings of the product the first 18-digit M that reaches it
    // is ...581, as the exact model confirms on both sides.
    constexpr std::uint64_t last_in_range = 179769313486231580;
    // The model is checked on both sides of the limit first; the scanner's expectations below rest
    // on that.
    EXPECT_FALSE(test_support::decimal_by_rule(last_in_range, 291).overflow);
    EXPECT_TRUE(test_support::decimal_by_rule(last_in_range + 1, 291).overflow);

    EXPECT_EQ(scan_number("179769313486231580E291", 0).value, DBL_MAX);
    // The same digits with the point 17 places further left: 308 - 17 = 291 gives the same M and
    // exponent, so the limit must be the same for another spelling and for a minus sign.
    EXPECT_EQ(scan_number("-1.79769313486231580E308", 0).value, -DBL_MAX);
    EXPECT_EQ(scan_number("179769313486231581E291", 0).verdict, EntryVerdict::overflow);
    EXPECT_EQ(scan_number("-1.79769313486231581E308", 0).verdict, EntryVerdict::overflow);
    EXPECT_EQ(scan_number("1.8E308", 0).verdict, EntryVerdict::overflow);
}

// ---- A generated sample against the correctly rounded conversion ----------

struct GeneratedNumber {
    // Holds one number in three forms: the text for the scanner and strtod, the plain digits for
    // the midpoint check and the 18-digit form for the model.
    std::string entry;
    std::uint64_t digits;  // the number written is digits x 10^power
    int power;
    Decomposition written;
};

// 1 to 17 digits, the first one not 0, with the point anywhere among them
// and an exponent from -30 to 30.
GeneratedNumber generate(std::mt19937_64& random) {
    // At most 17 digits, so the cut after the 18th never applies and a disagreement can come only
    // from the rounded products.
    const int count = 1 + static_cast<int>(random() % 17);
    std::string digits(1, static_cast<char>('1' + random() % 9));
    for (int i = 1; i < count; ++i) digits += static_cast<char>('0' + random() % 10);
    // The remainder is taken by count + 1, so the point can also stand before the first digit or
    // after the last one.
    const int point = static_cast<int>(random() % (count + 1));
    const int exponent = static_cast<int>(random() % 61) - 30;

    std::string entry = digits.substr(0, point) + "." + digits.substr(point) + "E" + std::to_string(exponent);
    const std::uint64_t value = std::stoull(digits);
    std::uint64_t m = value;
    // Fills up to 18 digits; the fixed 18 in the exponent returned below makes up for the zeros
    // added here.
    for (int i = count; i < 18; ++i) m *= 10;
    // With the digits 25, the point after the first and the exponent 3, the entry is 2.5E3. The
    // power is 3 + 1 - 2 = 2, and 25 x 10^2 is 2500; m is 25 x 10^16 with the exponent 3 + 1 - 18
    // = -14, which is 2500 again.
    return {entry, value, exponent + point - count, {m, exponent + point - 18}};
}

test_support::ExactBinary exact_of(double x) {
    int exponent = 0;
    const double fraction = std::frexp(x, &exponent);
    return {test_support::BigNatural(static_cast<std::uint64_t>(std::ldexp(fraction, 53))), exponent - 53};
}

// Whether digits x 10^power lies within 2^-61 of the midpoint between the
// neighbouring doubles a < b, relative to it: so close that the rounding
// errors of the 64-bit products can move it to the other side.
bool lies_near_midpoint(std::uint64_t digits, int power, double a, double b) {
    using test_support::BigNatural;
    using test_support::ExactBinary;
    const ExactBinary exact_a = exact_of(a);
    const ExactBinary exact_b = exact_of(b);
    // The neighbours can lie on either side of a power of two and then have different exponents.
    // Shifting both to the smaller one makes their sum exact, and lowering the exponent of the sum
    // by one halves it without a division.
    const int common = std::min(exact_a.exponent, exact_b.exponent);
    ExactBinary midpoint{exact_a.mantissa.shifted_left(exact_a.exponent - common)
                             .plus(exact_b.mantissa.shifted_left(exact_b.exponent - common)),
                         common - 1};
    // Compare digits x 10^power with the midpoint, both as integers times powers of two.
    ExactBinary value{BigNatural(digits), 0};
    // A negative power is moved to the other side as a factor of the midpoint, because dividing
    // the value by a power of ten would not stay a whole number.
    if (power >= 0) {
        value.mantissa = value.mantissa.times(BigNatural::power_of_ten(power));
    } else {
        midpoint.mantissa = midpoint.mantissa.times(BigNatural::power_of_ten(-power));
    }
    // Both sides are scaled by 2^61, the value through its exponent and the midpoint through the
    // factors 2^61 - 1 and 2^61 + 1. The comparisons then test midpoint x (1 - 2^-61) <= value <=
    // midpoint x (1 + 2^-61) in whole numbers.
    const ExactBinary scaled_value{value.mantissa, value.exponent + 61};
    const std::uint64_t unit = std::uint64_t{1} << 61;
    const ExactBinary low{midpoint.mantissa.times(BigNatural(unit - 1)), midpoint.exponent};
    const ExactBinary high{midpoint.mantissa.times(BigNatural(unit + 1)), midpoint.exponent};
    return compare(scaled_value, low) >= 0 && compare(scaled_value, high) <= 0;
}

TEST(ScanNumber, OrdinaryNumbersAgreeWithCorrectRoundingOrFollowTheRule) {
    std::mt19937_64 random(1234);
    int disagreements = 0;
    for (int i = 0; i < 200000; ++i) {
        const GeneratedNumber number = generate(random);
        const NumberScan scan = scan_number(number.entry, 0);
        // The generated values lie between 10^-31 and 10^47, far from overflow and from the
        // subnormals, so a refusal would be an error of the scanner.
        ASSERT_EQ(scan.verdict, EntryVerdict::accepted) << number.entry;
        // The point and the exponent must have been read to their end; otherwise the comparison
        // with strtod would be about different numbers.
        ASSERT_EQ(scan.end, number.entry.size()) << number.entry;
        const double correct = std::strtod(number.entry.c_str(), nullptr);
        if (scan.value == correct) continue;

        // A disagreement is one step to a neighbour across a midpoint that
        // the exact value nearly touches, and it is exactly what the three
        // rounded products give.
        ++disagreements;
        const test_support::RuleResult rule = test_support::decimal_by_rule(number.written.m, number.written.e);
        ASSERT_EQ(bits_of(scan.value), bits_of(rule.value)) << number.entry;
        const bool neighbour =
            scan.value == std::nextafter(correct, 0.0) || scan.value == std::nextafter(correct, DBL_MAX);
        ASSERT_TRUE(neighbour) << number.entry;
        // lies_near_midpoint expects the smaller neighbour first, and the scanned value can be on
        // either side of the correct one.
        ASSERT_TRUE(lies_near_midpoint(number.digits, number.power, std::min(scan.value, correct),
                                       std::max(scan.value, correct)))
            << number.entry;
    }
    // Only recorded in the test report: the number of disagreements has no limit here, since each
    // one has already passed the three checks above.
    RecordProperty("disagreements", disagreements);
}

}  // namespace
}  // namespace calcola
