#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.hpp"
#include "terminal/glyph_table.hpp"
#include "terminal/terminal_modes.hpp"

namespace calcola {

// The smallest terminal that shows the screen: 80 x 24. Row 25 holds
// nothing but the function-key legend, so a terminal of 24 rows shows rows 1
// to 24 while row 25 is blank, and rows 2 to 25 while it is not (unless the
// visible cursor stands on row 1, which then stays in view).
inline constexpr int smallest_terminal_rows = window_rows;

// Brings a terminal from what it last showed to a screen model, sending only
// what changed: it scrolls the text window with the terminal's own scrolling
// when the model scrolled, then rewrites, row by row, the span of cells that
// differ, then places and shapes the cursor. On a terminal too small for the
// screen it shows a notice instead. Pure: it only produces bytes.
class TerminalRenderer {
  public:
    TerminalRenderer(GlyphTable glyphs, TerminalModes modes);

    // Taking the terminal, at the start and after a stop: its modes set for
    // the run (terminal_modes.hpp). The next render sets the scroll region
    // and draws everything afresh.
    std::string start_sequence();
    // The terminal's size in cells, 0 where unknown (the screen is then
    // taken to fit). The terminal may have reflowed: the next render draws
    // everything afresh.
    void set_terminal_size(int columns, int rows);
    bool screen_fits() const;
    // Appends the bytes that make the terminal show `screen`, or the notice
    // when the terminal is too small (sent once for each size).
    void render(const Screen& screen, std::string& out);
    // The notice for a terminal of this size, fitted inside it, never cut.
    std::string too_small_sequence(int columns, int rows);
    // Handing the terminal back: every mode undone, the cursor visible in
    // its default shape, standing behind the last output. A
    // terminal too small for the screen gets the screen's text instead of the
    // notice, as plain lines that it wraps as it likes.
    std::string restore_sequence(const Screen& screen) const;
    // What a fatal signal or a stop sends: the same modes back, and the
    // cursor on a fresh row under the screen, or under the screen's text on a
    // terminal too small for it.
    std::string emergency_restore_sequence(const Screen& screen) const;

  private:
    // The first row of the screen shown on the terminal's row 1.
    int top_row(const Screen& screen) const;
    int shown_rows() const;
    void start_view(int top, std::string& out);
    void scroll_window(std::uint64_t scrolls, std::string& out);
    void render_row(const Screen& screen, int row, std::string& out);
    void render_cursor(const Screen& screen, std::string& out);
    std::string screen_text(const Screen& screen) const;
    // The modes given back around the cursor's last placement.
    std::string giving_back_around(const std::string& cursor_placement) const;

    GlyphTable glyphs_;
    TerminalModes modes_;
    int columns_ = 0;
    int rows_ = 0;
    bool notice_shown_ = false;
    bool known_ = false;
    int shown_top_ = 1;
    std::array<std::array<std::uint8_t, screen_width>, screen_rows> shown_{};
    std::uint64_t shown_scrolls_ = 0;
    CursorShape shown_shape_ = CursorShape::hidden;
    int shown_cursor_row_ = 0;
    int shown_cursor_column_ = 0;
};

// Cursor placement: CUP with 1-based row and column.
std::string cursor_to(int row, int column);

// The lines of the too-small notice for a terminal of this size: each line
// fits in `columns`, and there are at most `rows` of them.
std::vector<std::string> too_small_notice(int columns, int rows);

}  // namespace calcola
