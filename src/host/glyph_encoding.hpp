#pragma once

#include "host/terminal_renderer.hpp"

namespace calcola {

// Whether the locale's character set is UTF-8 (the C library's locale is
// taken from the environment first).
bool locale_is_utf8();

// Every cell byte drawn as its code page 437 glyph in UTF-8.
GlyphTable utf8_glyph_table();

// How each cell byte is drawn in the locale's character set: its glyph of
// code page 437, or "?" where the character set lacks it. No entry holds a
// control byte.
GlyphTable glyph_table_for_locale();

}  // namespace calcola
