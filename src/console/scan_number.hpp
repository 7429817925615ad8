#pragma once

#include <cstddef>
#include <string_view>

#include "console/entry_verdict.hpp"

namespace calcola {

// A number is accepted, or refused after one of the two errors a typed
// number can raise: 6 "Overflow" and 13 "Type mismatch"; what follows it is
// the caller's to judge.
struct NumberScan {
    double value = 0;     // 0 unless accepted
    std::size_t end = 0;  // the position after the item and its suffix
    EntryVerdict verdict = EntryVerdict::accepted;
};

// Converts one numeric item of `entry` starting at `position` (the caller
// has skipped the blanks before it). A byte that does not fit the number
// ends it and is left at `end` for the caller. Never fails otherwise: an
// item without digits is 0.
//
// "&" starts a hexadecimal (&H) or octal (&O, or & alone) integer of up to
// 32 bits; without the suffix & a value whose upper 16 bits are zero is read
// as a signed 16-bit integer (&HFFFF is -1), any other as a signed 32-bit
// one. Digits past 32 bits are cut: the reading stops after the digit that
// overflowed.
//
// Anything else is a decimal number, blanks allowed anywhere inside it:
// sign, digits with one point, then E or D, a sign and exponent digits. Its
// first 18 significant digits (cut, not rounded) form M and the number is
// M x 10^e, formed with a 64-bit significand and then rounded to a double;
// a value that would round past the largest double is an overflow.
//
// Suffixes: # and ! change nothing; % and & need a whole number written
// without point or exponent, within 16 or 32 signed bits; else a type
// mismatch. In the based form % checks the 16- or 32-bit reading (&HFFFF%
// and &HFFFFFFFF% are -1), & the digits' value with the sign applied, before
// any cut (&HFFFFFFFF& is 4294967295 and refused).
NumberScan scan_number(std::string_view entry, std::size_t position);

}  // namespace calcola
