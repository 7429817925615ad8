/*
 * Runs a table of entries through scan_text and checks two results for each row: the text taken
 * out and the offset where scanning stopped. The offset has its own check because it can lie
 * beyond the text, past dropped blanks or a closing quote.
 */
#include "console/scan_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace calcola {
namespace {

struct TextScanRow {
    const char* property;
    std::string entry;
    std::size_t position;
    std::string text;
    std::size_t end;
};

// The blank in "\xF8 C" also ends the hex escape, which would otherwise take the C as another
// digit.
const TextScanRow text_scan_rows[] = {
    {"unquoted runs to the end", "123", 0, "123", 3},
    {"trailing blanks dropped, end after them", "123   ", 0, "123", 6},
    {"empty entry", "", 0, "", 0},
    {"starts at the given position", "  x y", 2, "x y", 5},
    {"unquoted stops before a comma", "a,b", 0, "a", 1},
    {"blanks before the comma dropped", "a  ,b", 0, "a", 3},
    {"a quote inside an unquoted text is a byte", "ab\"c", 0, "ab\"c", 4},
    {"quoted keeps a leading blank", "\" 123\"", 0, " 123", 6},
    {"quoted keeps a comma", "\"a,b\"", 0, "a,b", 5},
    {"quoted ends after the closing quote", "\"abc\" x", 0, "abc", 5},
    {"empty quotes", "\"\"", 0, "", 2},
    {"unclosed quote takes the rest, blanks included", "\"abc  ", 0, "abc  ", 6},
    {"lone quote", "\"", 0, "", 1},
    {"bytes above 127 are kept", "\xF8 C", 0, "\xF8 C", 3},
    {"a position past the end gives an empty text", "ab", 5, "", 2},
};

TEST(ScanText, QuotedAndUnquotedItems) {
    for (const TextScanRow& row : text_scan_rows) {
        const TextScan scan = scan_text(row.entry, row.position);
        EXPECT_EQ(scan.text, row.text) << row.property;
        // The offset counts from the start of the entry, not from position: "  x y" scanned from 2
        // ends at 5.
        EXPECT_EQ(scan.end, row.end) << row.property;
    }
}

}  // namespace
}  // namespace calcola
