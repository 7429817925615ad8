/*
 * Checks how the text of a finished entry becomes a number or a string, with no console involved.
 * The number tests hand tables of entries to expect_number_entries, which compares both the
 * verdict and the value; the text cases sit in one table with its own loop. An entry that is not
 * accepted must also give back zero or an empty text, so no part of a refused entry reaches the
 * caller.
 */
#include "console/entry_conversion.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace calcola {
namespace {

constexpr EntryVerdict accepted = EntryVerdict::accepted;
constexpr EntryVerdict redo = EntryVerdict::redo;
constexpr EntryVerdict overflow = EntryVerdict::overflow;
constexpr EntryVerdict mismatch = EntryVerdict::type_mismatch;

struct NumberEntryRow {
    std::string entry;
    EntryVerdict verdict;
    double value;  // compared bit for bit
};

void expect_number_entries(const char* property, const std::vector<NumberEntryRow>& rows) {
    for (const NumberEntryRow& row : rows) {
        const NumberEntry converted = convert_number_entry(row.entry);
        EXPECT_EQ(converted.verdict, row.verdict) << property << ": [" << row.entry << "]";
        // Comparing bits tells 0 from -0, which == would treat as equal. The entries "-" and "-0"
        // must therefore give positive zero.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(converted.value), std::bit_cast<std::uint64_t>(row.value))
            << property << ": [" << row.entry << "] gave " << converted.value;
    }
}

// Blanks are skipped even between digits, so "4 2" is 42. D marks an exponent just as E does, and
// an exponent letter without digits after it counts as exponent 0.
TEST(NumberEntry, AcceptedValues) {
    // clang-format off
    expect_number_entries("accepted", {
        {"42", accepted, 42},
        {"+42", accepted, 42},
        {"4 2", accepted, 42},
        {"  42  ", accepted, 42},
        {"-42", accepted, -42},
        {"- 42", accepted, -42},
        {".5", accepted, 0.5},
        {"5.", accepted, 5},
        {"1.000", accepted, 1},
        {"1E3", accepted, 1000},
        {"1e3", accepted, 1000},
        {"1D3", accepted, 1000},
        {"1 E 3", accepted, 1000},
        {"1E", accepted, 1},
        {"1E+", accepted, 1},
        {"1E308", accepted, 1e308},
        {"49999", accepted, 49999},
        {"123", accepted, 123},
    });
    // clang-format on
}

// A missing number is not an error: a lone sign, a lone point or an exponent without a mantissa is
// accepted as 0. A value too small for a double, such as 1E-400, also becomes 0 without an error.
TEST(NumberEntry, EntriesWithoutDigitsAreZero) {
    // clang-format off
    expect_number_entries("zero", {
        {"", accepted, 0},
        {"     ", accepted, 0},
        {".", accepted, 0},
        {"-", accepted, 0},
        {"+", accepted, 0},
        {"E5", accepted, 0},
        {"1E-400", accepted, 0},
        {"-0", accepted, 0},
    });
    // clang-format on
}

// One character left over after the number is enough for a redo, and the part already read is
// dropped: "12abc" gives 0, not 12. Blanks are not skipped inside a based form, so "&H 1F" is
// refused although "4 2" is accepted.
TEST(NumberEntry, AnythingAfterTheNumberRefusesIt) {
    // clang-format off
    expect_number_entries("refused", {
        {"2,5", redo, 0},
        {"1,2", redo, 0},
        {"12abc", redo, 0},
        {"1+5", redo, 0},
        {"1.2.3", redo, 0},
        {"abc", redo, 0},
        {"\t42", redo, 0},  // only the blank is skipped
        {"42\t", redo, 0},
        {"&H 1F", redo, 0},
        {"&H1F %", redo, 0},
        {"5%%", redo, 0},
        {"+-5", redo, 0},  // one sign at most
        {"-+5", redo, 0},
        {"--5", redo, 0},
        {"++5", redo, 0},
        {"+ -5", redo, 0},
        {"- -5", redo, 0},
    });
    // clang-format on
}

// An error in the number wins over what follows it: "1E400abc" is an overflow and "5.5%x" a
// mismatch, not a redo. 40000 is above 32767, the largest signed 16-bit value, so it fails with %,
// while 49999 without a suffix is accepted. A point alone rules out %, even in "5.%" where the
// value is whole.
TEST(NumberEntry, ErrorsOfTheNumberAreReportedBeforeTheRedo) {
    // clang-format off
    expect_number_entries("errors", {
        {"1E309", overflow, 0},
        {"-1E309", overflow, 0},
        {"1E400abc", overflow, 0},
        {"40000%", mismatch, 0},
        {"5.5%", mismatch, 0},
        {"5.%", mismatch, 0},
        {"5.5&", mismatch, 0},
        {"5.5%x", mismatch, 0},
        {"&H10000%", mismatch, 0},
        {"&HFFFFFFFF&", mismatch, 0},
        {"&H80000000&", mismatch, 0},
        {"&H-FFFFFFFF&  ", mismatch, 0},
    });
    // clang-format on
}

// Without a suffix, four hexadecimal digits are read as a signed 16-bit number, so &HFFFF is -1,
// while &HFFFF& is 65535. &H10000 needs more than 16 bits and stays positive. &HFFFFFFFF% is
// accepted because its 32 bits mean -1, which fits. An & without a letter is octal: &17 is 8 + 7 =
// 15.
TEST(NumberEntry, SuffixesAndBasedForms) {
    // clang-format off
    expect_number_entries("based", {
        {"5%", accepted, 5},
        {"5&", accepted, 5},
        {"5#", accepted, 5},
        {"5!", accepted, 5},
        {"&H1F", accepted, 31},
        {"&h1f", accepted, 31},
        {"  &H1F  ", accepted, 31},
        {"&O17", accepted, 15},
        {"&17", accepted, 15},
        {"&HFFFF", accepted, -1},
        {"&H10000", accepted, 65536},
        {"&HFFFF&", accepted, 65535},
        {"&HFFFFFFFF%", accepted, -1},
        {"&H", accepted, 0},
    });
    // clang-format on
}

// One text entry with its expected result; property names the rule it shows and labels a failure.
struct TextEntryRow {
    const char* property;
    std::string entry;
    EntryVerdict verdict;
    std::string text;
};

// clang-format off
const TextEntryRow text_entry_rows[] = {
    {"plain", "123", accepted, "123"},
    {"blanks around", "  123  ", accepted, "123"},
    {"empty", "", accepted, ""},
    {"blanks only", "   ", accepted, ""},
    {"quoted leading blank", "\" 123\"", accepted, " 123"},
    {"comma inside quotes", "\"a,b\"", accepted, "a,b"},
    {"blanks after the quote", "  \"abc\"   ", accepted, "abc"},
    {"unclosed quote takes the rest", "\"abc  ", accepted, "abc  "},
    {"quote inside unquoted text", "ab\"c", accepted, "ab\"c"},
    {"blank inside unquoted text", "a b", accepted, "a b"},
    {"comma refuses an unquoted entry", "a,b", redo, ""},
    {"trailing comma", "abc,", redo, ""},
    {"lone comma", ",", redo, ""},
    {"more than blanks after the quotes", "\"abc\" x", redo, ""},
    {"a second quoted item", "\"a\",\"b\"", redo, ""},
};
// clang-format on

TEST(TextEntry, QuotedUnquotedAndRefused) {
    // A quote opens a quoted item only as the first character after leading blanks; in ab"c it is
    // ordinary text. Quotes protect commas and blanks, and after the closing quote only blanks may
    // follow. Unquoted text loses its outer blanks and is refused if it holds a comma.
    for (const TextEntryRow& row : text_entry_rows) {
        const TextEntry converted = convert_text_entry(row.entry);
        EXPECT_EQ(converted.verdict, row.verdict) << row.property;
        EXPECT_EQ(converted.text, row.text) << row.property;
    }
}

}  // namespace
}  // namespace calcola
