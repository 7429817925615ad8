#pragma once

#include <string>
#include <string_view>

#include "console/entry_verdict.hpp"

namespace calcola {

struct NumberEntry {
    EntryVerdict verdict = EntryVerdict::redo;
    double value = 0;  // 0 unless accepted
};

struct TextEntry {
    EntryVerdict verdict = EntryVerdict::redo;
    std::string text;  // empty unless accepted
};

// The conversion of an entry that answers a request of one item: blanks,
// the item, blanks, and then the end of the entry; anything else there, a
// comma included, refuses it. An error of the number wins over what follows.
NumberEntry convert_number_entry(std::string_view entry);
TextEntry convert_text_entry(std::string_view entry);

}  // namespace calcola
