/*
 * Converts a finished entry to one number or one text: leading blanks are skipped, a scanner takes
 * the item, and only blanks may follow it.
 */
#include "console/entry_conversion.hpp"

#include <cstddef>
#include <utility>

#include "console/scan_number.hpp"
#include "console/scan_text.hpp"

namespace calcola {
namespace {

constexpr char blank = ' ';

std::size_t skip_blanks(std::string_view entry, std::size_t position) {
    while (position < entry.size() && entry[position] == blank) ++position;
    return position;
}

// For "12 x" and position 2, skipping stops at 3, short of the size 4, so the answer is false.
bool only_blanks_after(std::string_view entry, std::size_t position) {
    return skip_blanks(entry, position) == entry.size();
}

}  // namespace

NumberEntry convert_number_entry(std::string_view entry) {
    const NumberScan scan = scan_number(entry, skip_blanks(entry, 0));
    if (scan.verdict != EntryVerdict::accepted) return {scan.verdict, 0};
    if (!only_blanks_after(entry, scan.end)) return {EntryVerdict::redo, 0};
    return {EntryVerdict::accepted, scan.value};
}

TextEntry convert_text_entry(std::string_view entry) {
    TextScan scan = scan_text(entry, skip_blanks(entry, 0));
    if (!only_blanks_after(entry, scan.end)) return {EntryVerdict::redo, {}};
    // The scan is not const, so its text can be moved out.
    return {EntryVerdict::accepted, std::move(scan.text)};
}

}  // namespace calcola
