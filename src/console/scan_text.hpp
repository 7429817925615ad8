#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace calcola {

struct TextScan {
    std::string text;
    std::size_t end = 0;  // the position after the item
};

// Converts one text item of `entry` starting at `position` (the caller has
// skipped the blanks before it). A quoted item is every byte up to the next
// double quote, exactly as typed, and ends after that quote, or at the end
// of the entry when the quote is never closed. An unquoted item runs to the
// first comma, which it leaves at `end`, or to the end of the entry; its
// trailing blanks are dropped. The text is never longer than the entry.
TextScan scan_text(std::string_view entry, std::size_t position);

}  // namespace calcola
