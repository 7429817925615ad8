#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace calcola {

// The glyph that code page 437 shows for a byte, as a Unicode code point.
// Bytes below 32 and 127 have glyphs of their own (the byte 0 shows blank),
// so a cell can always be drawn and never acts as a control byte.
char32_t cp437_glyph(std::uint8_t byte);

// The same glyph encoded in UTF-8 (one to three bytes).
std::string_view cp437_glyph_utf8(std::uint8_t byte);

// The byte of code page 437 that shows a Unicode character, if there is one.
// Only printable glyphs are looked up: control characters give nothing.
std::optional<std::uint8_t> cp437_byte_for(char32_t code_point);

}  // namespace calcola
