/*
 * Cuts one text item out of an entry and tells where reading goes on. The byte at the start
 * position alone chooses between the quoted and the unquoted reading, and both return a copy of
 * the text.
 */
#include "console/scan_text.hpp"

#include <algorithm>

namespace calcola {
namespace {

constexpr char quote = '"';
constexpr char comma = ',';
constexpr char blank = ' ';

TextScan scan_quoted(std::string_view entry, std::size_t opening) {
    const std::size_t start = opening + 1;
    // Without a closing quote find returns npos, which min turns into the entry's length: for "AB
    // with no second quote the text is AB and end is 3.
    const std::size_t closing = std::min(entry.find(quote, start), entry.size());
    const std::size_t end = closing < entry.size() ? closing + 1 : closing;
    return {std::string(entry.substr(start, closing - start)), end};
}

TextScan scan_unquoted(std::string_view entry, std::size_t start) {
    const std::size_t end = std::min(entry.find(comma, start), entry.size());
    std::string_view text = entry.substr(start, end - start);
    while (!text.empty() && text.back() == blank) text.remove_suffix(1);
    return {std::string(text), end};
}

}  // namespace

TextScan scan_text(std::string_view entry, std::size_t position) {
    // substr throws when its start lies past the end, so a position beyond the entry is pulled
    // back and gives an empty text.
    position = std::min(position, entry.size());
    if (position < entry.size() && entry[position] == quote) return scan_quoted(entry, position);
    return scan_unquoted(entry, position);
}

}  // namespace calcola
