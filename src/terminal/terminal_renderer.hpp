#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/screen.hpp"
#include "terminal/glyph_table.hpp"
#include "terminal/narrow_notice.hpp"
#include "terminal/terminal_modes.hpp"

namespace calcola {

// The narrowest terminal that shows the screen; any height does. A terminal
// of fewer than 25 rows shows a window onto the screen: the rows of the text
// window that hold the cursor's row and the newest rows, and on its last row
// row 25 while the function-key legend is on it.
inline constexpr int narrowest_terminal = screen_width;

// Brings a terminal from what it last showed to a screen model, sending only
// what changed: it scrolls with the terminal's own scrolling when the model
// scrolled (or the window onto it moved down), then rewrites, row by row, the
// span of cells that differ, then places and shapes the cursor. On a
// terminal narrower than the screen it shows the notice it was handed
// instead.
//
// While the legend is off, the rows under the text window are blank, so the
// terminal scrolls as a whole and every row that leaves its top goes to its
// scrollback, as it does for any program's output; while the legend is on,
// the text window scrolls as a region of its own above the legend.
//
// Every sequence is the terminal's own (terminal_capabilities.hpp). Pure: it
// only appends bytes, and never more than largest_output() at a call, so that
// a caller that reserves that much draws without taking memory.
class TerminalRenderer {
  public:
    TerminalRenderer(GlyphTable glyphs, TerminalModes modes, NarrowNotice notice);

    // Taking the terminal, at the start and after a stop: its modes set for
    // the run (terminal_modes.hpp). The next render draws everything afresh.
    void start(std::string& out);
    // The terminal's size in cells, 0 where unknown (a screen of 80 x 25 is
    // then taken to fit, and the text window scrolls as a region). A new
    // size may have reflowed the terminal: the next render draws everything
    // afresh. The same size again changes nothing.
    void set_terminal_size(int columns, int rows);
    bool screen_fits() const;
    // Appends the bytes that make the terminal show `screen`, or the notice
    // when the terminal is too narrow (sent once for each size).
    void render(const Screen& screen, std::string& out);
    // Whether a row of `screen` that the terminal has not been sent yet
    // would leave the terminal's top, for good, when the cursor next leaves
    // its row: render first, so that the scrollback gets every row.
    bool would_lose_rows(const Screen& screen) const;
    // The notice for a terminal of this size, fitted inside it, never cut.
    void append_notice(int columns, int rows, std::string& out);
    // Handing the terminal back: every mode undone, the cursor visible in
    // its default shape, standing behind the last output. A terminal too
    // narrow for the screen gets the screen's text instead of the notice, as
    // plain lines that it wraps as it likes.
    void append_restore(const Screen& screen, std::string& out) const;
    // What a fatal signal or a stop sends: the same modes back, and the
    // cursor on a fresh row under the rows shown, or under the screen's text
    // on a terminal too narrow for it.
    void append_emergency_restore(const Screen& screen, std::string& out) const;
    // The most bytes that any one of the calls above appends.
    std::size_t largest_output() const { return largest_output_; }

  private:
    // Where the terminal's rows show the screen: terminal row i (from 1)
    // shows screen row top + i - 1 up to `text_rows`, and then row 25 when
    // `legend_row`. The scroll region: rows 1 to `region_bottom`, the whole
    // terminal when it is whole_terminal, none that scrolls when it is
    // no_region.
    struct View {
        int top = 1;
        int text_rows = window_rows;
        bool legend_row = true;
        int region_bottom = window_rows;
    };
    static constexpr int whole_terminal = 0;
    static constexpr int no_region = -1;
    View view_of(const Screen& screen) const;
    int terminal_rows() const;
    void start_view(const View& view, std::string& out);
    void set_region(int region_bottom, std::string& out);
    void shift(const View& view, std::uint64_t scrolls, std::string& out);
    void render_row(const std::array<std::uint8_t, screen_width>& wanted, int terminal_row, std::string& out);
    void render_cursor(const Screen& screen, const View& view, std::string& out);
    void append_cursor_to(int row, int column, std::string& out) const;
    void append_screen_text(const Screen& screen, std::string& out) const;
    int legend_terminal_row(const Screen& screen) const;
    void append_legend_taken_down(const Screen& screen, std::string& out) const;
    std::size_t compute_largest_output() const;

    GlyphTable glyphs_;
    TerminalModes modes_;
    NarrowNotice notice_;
    std::size_t largest_output_ = 0;
    int columns_ = 0;
    int rows_ = 0;
    bool notice_shown_ = false;
    bool known_ = false;
    int shown_top_ = 1;
    int shown_region_ = window_rows;
    // What the terminal's rows 1 to 25 show.
    std::array<std::array<std::uint8_t, screen_width>, screen_rows> shown_{};
    std::uint64_t shown_scrolls_ = 0;
    std::int64_t shown_cursor_line_ = 0;  // the cursor's row at the last render, as line_of counts it
    CursorShape shown_shape_ = CursorShape::hidden;
    int shown_cursor_row_ = 0;  // on the terminal; 0: not known
    int shown_cursor_column_ = 0;
};

}  // namespace calcola
