#pragma once

#include "console/error_messages.hpp"

namespace calcola {

// What becomes of an entry, and of the number scanned from it: accepted, or
// refused with "Redo from start", alone or after the text of error 6 or 13.
// A refusal after an error is that error's number, so that the scanner's
// answer reaches the report as it is.
enum class EntryVerdict : int {
    accepted = -1,  // no error number
    redo = 0,
    overflow = error_code::overflow,
    type_mismatch = error_code::type_mismatch,
};

// The error whose text comes before "Redo from start", or 0 for none.
constexpr int error_before_redo(EntryVerdict verdict) {
    return verdict == EntryVerdict::accepted ? 0 : static_cast<int>(verdict);
}

}  // namespace calcola
