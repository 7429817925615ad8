#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/screen.hpp"

namespace calcola {

// The bytes the terminal shows for each cell byte: a glyph, never a control.
using GlyphTable = std::array<std::string, 256>;

// The escape sequences that set the text cursor's shape on a kind of terminal.
struct CursorShapeSequences {
    std::string underline;
    std::string block;
    std::string default_shape;
};
CursorShapeSequences cursor_shape_sequences(std::string_view terminal_name);

// Brings a terminal from what it last showed to a screen model, sending only
// what changed: it scrolls the text window with the terminal's own scrolling
// when the model scrolled, then rewrites, row by row, the span of cells that
// differ, then places and shapes the cursor. Pure: it only produces bytes.
class TerminalRenderer {
  public:
    TerminalRenderer(GlyphTable glyphs, CursorShapeSequences cursor_shapes);

    // Taking the terminal: the window as a scroll region, no autowrap, the
    // cursor hidden, the whole terminal cleared.
    std::string start_sequence();
    // Appends the bytes that make the terminal show `screen`.
    void render(const Screen& screen, std::string& out);
    // The terminal's contents are unknown (resized, continued after a stop):
    // the next render clears it and draws every cell.
    void invalidate() { known_ = false; }
    // What to show while the terminal is smaller than the screen.
    std::string too_small_sequence(int columns, int rows);
    // Handing the terminal back: scroll region and autowrap reset, the
    // cursor visible in its default shape, standing behind the last output.
    std::string restore_sequence(const Screen& screen) const;

  private:
    void scroll_window(std::uint64_t scrolls, std::string& out);
    void render_row(const Screen& screen, int row, std::string& out);
    void render_cursor(const Screen& screen, std::string& out);

    GlyphTable glyphs_;
    CursorShapeSequences cursor_shapes_;
    bool known_ = false;
    std::array<std::array<std::uint8_t, screen_width>, screen_rows> shown_{};
    std::uint64_t shown_scrolls_ = 0;
    CursorShape shown_shape_ = CursorShape::hidden;
    int shown_cursor_row_ = 0;
    int shown_cursor_column_ = 0;
};

// Cursor placement: CUP with 1-based row and column.
std::string cursor_to(int row, int column);

}  // namespace calcola
