/*
 * Turns screen cells into UTF-8 text; the whole screen is built row by row with the same function
 * that serves single rows.
 */
#include "web/screen_text.hpp"

#include "terminal/cp437.hpp"

namespace calcola {

void write_screen_text(const Screen& screen, std::string& text) {
    text.clear();
    for (int row = 1; row <= screen_rows; ++row) {
        if (row > 1) text += '\n';
        append_row_text(screen.row_cells(row), text);
    }
}

void append_row_text(const std::array<std::uint8_t, screen_width>& cells, std::string& text) {
    for (const std::uint8_t byte : cells) text += cp437_glyph_utf8(byte);
}

}  // namespace calcola
