#include "host/terminal_renderer.hpp"

#include <algorithm>
#include <utility>

namespace calcola {
namespace {

constexpr std::string_view clear_all = "\x1b[H\x1b[2J";          // home, erase display
constexpr std::string_view hide_cursor = "\x1b[?25l";            // DECTCEM off
constexpr std::string_view show_cursor = "\x1b[?25h";            // DECTCEM on
constexpr std::string_view autowrap_off = "\x1b[?7l";            // DECAWM off
constexpr std::string_view autowrap_on = "\x1b[?7h";
constexpr std::string_view window_region = "\x1b[1;24r";         // DECSTBM: rows 1 .. 24 scroll
constexpr std::string_view full_region = "\x1b[r";               // DECSTBM reset
constexpr std::string_view default_attributes = "\x1b[0m";       // SGR: light grey on black as the terminal shows it

}  // namespace

CursorShapeSequences cursor_shape_sequences(std::string_view terminal_name) {
    // The Linux console sizes its cursor in eighths of the cell: 2 is the
    // underline, 4 the lower half. Other terminals take DECSCUSR, which has
    // a blinking underline (3) and a blinking block (1), 0 their own default.
    if (terminal_name == "linux" || terminal_name.starts_with("linux-")) {
        return {"\x1b[?2c", "\x1b[?4c", "\x1b[?0c"};
    }
    return {"\x1b[3 q", "\x1b[1 q", "\x1b[0 q"};
}

std::string cursor_to(int row, int column) {
    return "\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
}

TerminalRenderer::TerminalRenderer(GlyphTable glyphs, CursorShapeSequences cursor_shapes)
    : glyphs_(std::move(glyphs)), cursor_shapes_(std::move(cursor_shapes)) {}

std::string TerminalRenderer::start_sequence() {
    known_ = false;
    return std::string(default_attributes).append(hide_cursor).append(autowrap_off);
}

void TerminalRenderer::render(const Screen& screen, std::string& out) {
    if (!known_) {
        out.append(window_region).append(default_attributes).append(clear_all);
        for (auto& row : shown_) row.fill(blank);
        shown_scrolls_ = screen.window_scrolls();
        out.append(hide_cursor);
        shown_shape_ = CursorShape::hidden;
        shown_cursor_row_ = 0;
        known_ = true;
    }
    scroll_window(screen.window_scrolls(), out);
    for (int row = 1; row <= screen_rows; ++row) render_row(screen, row, out);
    render_cursor(screen, out);
}

// A window that scrolled fewer times than it has rows is scrolled on the
// terminal too: line feeds at the bottom of the scroll region move rows 1 to
// 24 up and leave row 25 alone. Further rows are simply rewritten.
void TerminalRenderer::scroll_window(std::uint64_t scrolls, std::string& out) {
    const std::uint64_t pending = scrolls - shown_scrolls_;
    shown_scrolls_ = scrolls;
    if (pending == 0 || pending >= static_cast<std::uint64_t>(window_rows)) return;
    const int count = static_cast<int>(pending);
    out.append(cursor_to(window_rows, 1)).append(static_cast<std::size_t>(count), '\n');
    std::move(shown_.begin() + count, shown_.begin() + window_rows, shown_.begin());
    std::for_each(shown_.begin() + window_rows - count, shown_.begin() + window_rows,
                  [](auto& row) { row.fill(blank); });
    shown_cursor_row_ = 0;  // the cursor moved
}

void TerminalRenderer::render_row(const Screen& screen, int row, std::string& out) {
    const auto& wanted = screen.row_cells(row);
    auto& shown = shown_[row - 1];
    const auto first = std::mismatch(wanted.begin(), wanted.end(), shown.begin());
    if (first.first == wanted.end()) return;
    const auto last = std::mismatch(wanted.rbegin(), wanted.rend(), shown.rbegin());
    const int from = static_cast<int>(first.first - wanted.begin());
    const int to = screen_width - static_cast<int>(last.first - wanted.rbegin());  // one past
    out.append(cursor_to(row, from + 1));
    for (int column = from; column < to; ++column) out.append(glyphs_[wanted[column]]);
    std::copy(wanted.begin() + from, wanted.begin() + to, shown.begin() + from);
    shown_cursor_row_ = 0;
}

void TerminalRenderer::render_cursor(const Screen& screen, std::string& out) {
    const CursorShape shape = screen.cursor_shape();
    if (shape == CursorShape::hidden) {
        if (shown_shape_ != CursorShape::hidden) out.append(hide_cursor);
        shown_shape_ = shape;
        return;
    }
    if (shown_cursor_row_ != screen.cursor_row() || shown_cursor_column_ != screen.cursor_column()) {
        out.append(cursor_to(screen.cursor_row(), screen.cursor_column()));
        shown_cursor_row_ = screen.cursor_row();
        shown_cursor_column_ = screen.cursor_column();
    }
    if (shape != shown_shape_) {
        out.append(shape == CursorShape::block ? cursor_shapes_.block : cursor_shapes_.underline);
        if (shown_shape_ == CursorShape::hidden) out.append(show_cursor);
        shown_shape_ = shape;
    }
}

std::string TerminalRenderer::too_small_sequence(int columns, int rows) {
    known_ = false;  // when it grows again, everything is drawn afresh
    return std::string(full_region)
        .append(default_attributes)
        .append(clear_all)
        .append(hide_cursor)
        .append("Terminale troppo piccolo:\r\n")
        .append("servono 80 x 25,\r\n")
        .append("ora " + std::to_string(columns) + " x " + std::to_string(rows) + '.');
}

std::string TerminalRenderer::restore_sequence(const Screen& screen) const {
    return std::string(full_region)
        .append(default_attributes)
        .append(autowrap_on)
        .append(cursor_to(screen.cursor_row(), screen.cursor_column()))
        .append(cursor_shapes_.default_shape)
        .append(show_cursor);
}

}  // namespace calcola
