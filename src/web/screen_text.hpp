#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/screen.hpp"

namespace calcola {

// The most bytes screen_text can write: every cell a three-byte glyph, and a
// line feed between rows.
inline constexpr std::size_t screen_text_capacity = screen_rows * screen_width * 3 + (screen_rows - 1);

// The screen as text: its 25 rows, one line each of exactly 80 characters
// (each cell's code page 437 glyph, in UTF-8), joined by line feeds and with
// none after the last. `text` is replaced; with its capacity reserved first
// this takes no memory.
void write_screen_text(const Screen& screen, std::string& text);

// The most bytes one row's text can take.
inline constexpr std::size_t row_text_capacity = screen_width * 3;

// Appends one row's text, its 80 cells' glyphs, to `text`.
void append_row_text(const std::array<std::uint8_t, screen_width>& cells, std::string& text);

}  // namespace calcola
