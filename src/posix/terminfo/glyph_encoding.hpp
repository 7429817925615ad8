#pragma once

#include "terminal/glyph_table.hpp"

namespace calcola {

// Sets the C library's character-type locale from the environment (LC_ALL,
// LC_CTYPE, LANG), which says the terminal's character set.
void adopt_environment_locale();

// Asks, without changing it, whether the locale that adopt_environment_locale
// set has UTF-8 for its character set (before it: the C locale's answer).
bool character_set_is_utf8();

// Every cell byte drawn as its code page 437 glyph in UTF-8.
GlyphTable utf8_glyph_table();

// How each cell byte is drawn in the C library locale's character set: its glyph of
// code page 437, or "?" where the character set lacks it. No entry holds a
// control byte.
GlyphTable glyph_table_for_locale();

}  // namespace calcola
