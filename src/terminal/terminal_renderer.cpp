#include "terminal/terminal_renderer.hpp"

#include <algorithm>
#include <utility>

#include "terminal/capability_expansion.hpp"

namespace calcola {
namespace {

// A row's place in everything the text window has held: it stays the same
// as the window scrolls.
std::int64_t line_of(int row, std::uint64_t scrolls) {
    return static_cast<std::int64_t>(row) + static_cast<std::int64_t>(scrolls);
}

bool row_is_blank(const Screen& screen, int row) {
    const auto& cells = screen.row_cells(row);
    return std::all_of(cells.begin(), cells.end(), [](std::uint8_t cell) { return cell == blank; });
}

// The first row of the text window that `rows` terminal rows show: the
// cursor's row always; every row from the first to the last that holds text
// where they fit, the lowest such window where several do; else the newest
// rows, down to the last that holds text.
int window_top(const Screen& screen, int rows) {
    const int cursor = screen.cursor_row();
    int first = cursor;
    int last = cursor;
    for (int row = 1; row < cursor; ++row) {
        if (!row_is_blank(screen, row)) {
            first = row;
            break;
        }
    }
    for (int row = window_rows; row > cursor; --row) {
        if (!row_is_blank(screen, row)) {
            last = row;
            break;
        }
    }
    if (last - first + 1 <= rows) return std::min(first, window_rows - rows + 1);
    return std::min(last - rows + 1, cursor);
}

}  // namespace

TerminalRenderer::TerminalRenderer(GlyphTable glyphs, TerminalModes modes, NarrowNotice notice)
    : glyphs_(std::move(glyphs)),
      modes_(std::move(modes)),
      notice_(notice),
      largest_output_(compute_largest_output()) {}

// Every call appends at most: the modes, a few sequences, a scroll, a row of
// glyphs for each terminal row and a cursor placement (render), the notice's
// lines (append_notice), the text window's rows as glyphs (the restores).
std::size_t TerminalRenderer::compute_largest_output() const {
    std::size_t glyph = 1;
    for (const std::string& g : glyphs_) glyph = std::max(glyph, g.size());
    const TerminalCapabilities& capabilities = modes_.capabilities();
    std::size_t sequence = 0;
    for (const std::string& s : capabilities.sequences) sequence = std::max(sequence, largest_expansion(s));
    const CursorShapeSequences& shapes = modes_.cursor_shapes();
    sequence = std::max({sequence, shapes.underline.size(), shapes.block.size(), shapes.default_shape.size()});
    const std::size_t row = sequence + screen_width * glyph + 2;
    const std::size_t scroll = window_rows * capabilities[Capability::scroll_forward].size();
    const std::size_t notice = NoticeLines::capacity * (sequence + 256);
    return modes_.total_length() + 16 * sequence + scroll + (screen_rows + 1) * row + notice + 64;
}

void TerminalRenderer::start(std::string& out) {
    known_ = false;
    modes_.append_taking(out);
}

void TerminalRenderer::set_terminal_size(int columns, int rows) {
    if (columns == columns_ && rows == rows_) return;
    columns_ = columns;
    rows_ = rows;
    known_ = false;
    notice_shown_ = false;
}

bool TerminalRenderer::screen_fits() const { return columns_ <= 0 || columns_ >= narrowest_terminal; }

int TerminalRenderer::terminal_rows() const { return rows_ > 0 ? rows_ : screen_rows; }

// A terminal of 25 rows or more (or of unknown height) shows the screen
// whole at its top; a shorter one the window onto it. The text window
// scrolls as the whole terminal while the legend is off, where the height is
// known; else as a region above the legend, where that has two rows.
TerminalRenderer::View TerminalRenderer::view_of(const Screen& screen) const {
    View view;
    const bool legend_on = !row_is_blank(screen, screen_rows);
    if (rows_ <= 0 || rows_ >= screen_rows) {
        view.region_bottom = legend_on || rows_ <= 0 ? window_rows : whole_terminal;
        return view;
    }
    view.legend_row = legend_on && rows_ >= 2;
    view.text_rows = rows_ - (view.legend_row ? 1 : 0);
    view.region_bottom = !view.legend_row ? whole_terminal : view.text_rows >= 2 ? view.text_rows : no_region;
    view.top = window_top(screen, view.text_rows);
    return view;
}

void TerminalRenderer::render(const Screen& screen, std::string& out) {
    if (!screen_fits()) {
        if (!notice_shown_) append_notice(columns_, rows_, out);
        notice_shown_ = true;
        return;
    }
    const View view = view_of(screen);
    if (!known_) {
        start_view(view, out);
    } else if (view.region_bottom != shown_region_) {
        set_region(view.region_bottom, out);
    } else {
        shift(view, screen.window_scrolls(), out);
    }
    shown_top_ = view.top;
    shown_scrolls_ = screen.window_scrolls();
    shown_cursor_line_ = line_of(screen.cursor_row(), screen.window_scrolls());
    for (int row = 1; row <= view.text_rows; ++row) render_row(screen.row_cells(view.top + row - 1), row, out);
    if (view.legend_row) render_row(screen.row_cells(screen_rows), view.text_rows + 1, out);
    render_cursor(screen, view, out);
}

bool TerminalRenderer::would_lose_rows(const Screen& screen) const {
    if (!known_ || !screen_fits()) return false;
    const View view = view_of(screen);
    // Rows that leave a region of the terminal's own go nowhere anyway.
    if (view.region_bottom != whole_terminal || shown_region_ != whole_terminal) return false;
    // Every row from the one the cursor stood on at the last render may hold
    // what the terminal has not been sent: the next advance may take that
    // row off the top once the top has reached it.
    return line_of(view.top, screen.window_scrolls()) >= shown_cursor_line_;
}

void TerminalRenderer::start_view(const View& view, std::string& out) {
    set_region(view.region_bottom, out);
    out.append(modes_.set(TerminalMode::default_attributes))
        .append(modes_.sequence(Capability::clear_screen))
        .append(modes_.set(TerminalMode::cursor_hidden));
    for (auto& row : shown_) row.fill(blank);
    shown_shape_ = CursorShape::hidden;
    known_ = true;
}

// Setting a scroll region homes the cursor.
void TerminalRenderer::set_region(int region_bottom, std::string& out) {
    if (region_bottom == whole_terminal || region_bottom == no_region) {
        out.append(modes_.reset(TerminalMode::scroll_region));
    } else {
        append_expanded(out, modes_.capabilities()[Capability::scroll_region], {0, region_bottom - 1});
    }
    shown_region_ = region_bottom;
    shown_cursor_row_ = 0;
}

// The rows the terminal shows moved up (the model scrolled, or the window
// onto it moved down): the terminal scrolls as many times at the bottom of
// the region, and only what differs then is rewritten. A region of its own
// that would scroll all its rows away is rewritten instead; the whole
// terminal is scrolled at most its text rows' count, which sends every row
// it showed to the scrollback.
void TerminalRenderer::shift(const View& view, std::uint64_t scrolls, std::string& out) {
    const std::int64_t moved =
        static_cast<std::int64_t>(view.top - shown_top_) + static_cast<std::int64_t>(scrolls - shown_scrolls_);
    if (moved <= 0 || view.region_bottom == no_region) return;
    const bool whole = view.region_bottom == whole_terminal;
    if (!whole && moved >= view.text_rows) return;
    const int lines = static_cast<int>(std::min<std::int64_t>(moved, view.text_rows));
    append_cursor_to(whole ? terminal_rows() : view.region_bottom, 1, out);
    for (int i = 0; i < lines; ++i) out.append(modes_.sequence(Capability::scroll_forward));
    const int rows = whole ? std::min(terminal_rows(), screen_rows) : view.region_bottom;
    std::move(shown_.begin() + lines, shown_.begin() + rows, shown_.begin());
    std::for_each(shown_.begin() + rows - lines, shown_.begin() + rows, [](auto& row) { row.fill(blank); });
    shown_cursor_row_ = 0;  // the cursor moved
}

void TerminalRenderer::render_row(const std::array<std::uint8_t, screen_width>& wanted, int terminal_row,
                                  std::string& out) {
    auto& shown = shown_[terminal_row - 1];
    const auto first = std::mismatch(wanted.begin(), wanted.end(), shown.begin());
    if (first.first == wanted.end()) return;
    const auto last = std::mismatch(wanted.rbegin(), wanted.rend(), shown.rbegin());
    const int from = static_cast<int>(first.first - wanted.begin());
    const int to = screen_width - static_cast<int>(last.first - wanted.rbegin());  // one past
    append_cursor_to(terminal_row, from + 1, out);
    for (int column = from; column < to; ++column) out.append(glyphs_[wanted[column]]);
    std::copy(wanted.begin() + from, wanted.begin() + to, shown.begin() + from);
    shown_cursor_row_ = 0;
}

// The cursor shown after cnorm, which on some terminals (the Linux console)
// also sets the shape back to the default: the shape follows it.
void TerminalRenderer::render_cursor(const Screen& screen, const View& view, std::string& out) {
    const CursorShape shape = screen.cursor_shape();
    if (shape == CursorShape::hidden) {
        if (shown_shape_ != CursorShape::hidden) out.append(modes_.set(TerminalMode::cursor_hidden));
        shown_shape_ = shape;
        return;
    }
    const int row = screen.cursor_row() - view.top + 1;
    if (shown_cursor_row_ != row || shown_cursor_column_ != screen.cursor_column()) {
        append_cursor_to(row, screen.cursor_column(), out);
        shown_cursor_row_ = row;
        shown_cursor_column_ = screen.cursor_column();
    }
    if (shown_shape_ == CursorShape::hidden) out.append(modes_.reset(TerminalMode::cursor_hidden));
    if (shape != shown_shape_) {
        const CursorShapeSequences& shapes = modes_.cursor_shapes();
        out.append(shape == CursorShape::block ? shapes.block : shapes.underline);
    }
    shown_shape_ = shape;
}

void TerminalRenderer::append_cursor_to(int row, int column, std::string& out) const {
    append_expanded(out, modes_.capabilities()[Capability::cursor_address], {row - 1, column - 1});
}

void TerminalRenderer::append_notice(int columns, int rows, std::string& out) {
    known_ = false;  // when it grows again, everything is drawn afresh
    out.append(modes_.reset(TerminalMode::scroll_region))
        .append(modes_.set(TerminalMode::default_attributes))
        .append(modes_.sequence(Capability::clear_screen))
        .append(modes_.set(TerminalMode::cursor_hidden));
    const NoticeLines lines = too_narrow_notice(notice_, columns, rows);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        append_cursor_to(static_cast<int>(i) + 1, 1, out);
        out.append(lines[i]);
    }
}

// The text window's rows down to the cursor's (or to the last that holds
// text), each without its trailing blanks but the cursor's row kept up to the
// cursor, so that the terminal's cursor ends behind the last output.
void TerminalRenderer::append_screen_text(const Screen& screen, std::string& out) const {
    int last_row = screen.cursor_row();
    for (int row = window_rows; row > last_row; --row) {
        if (!row_is_blank(screen, row)) {
            last_row = row;
            break;
        }
    }
    for (int row = 1; row <= last_row; ++row) {
        const auto& cells = screen.row_cells(row);
        const auto end = std::find_if(cells.rbegin(), cells.rend(), [](std::uint8_t cell) { return cell != blank; });
        int length = static_cast<int>(cells.rend() - end);
        if (row == screen.cursor_row()) length = std::max(length, screen.column_counter() - 1);
        if (row > 1) out.append("\r\n");
        for (int column = 0; column < length; ++column) out.append(glyphs_[cells[column]]);
    }
}

// The terminal row that shows the legend, 0 when none does.
int TerminalRenderer::legend_terminal_row(const Screen& screen) const {
    const View view = view_of(screen);
    return view.legend_row && !row_is_blank(screen, screen_rows) ? view.text_rows + 1 : 0;
}

// The legend is the program's, not output: it is taken off its row as the
// terminal is handed back, before autowrap is on again, so that nothing the
// shell writes next lands beside it or scrolls it up with the dialogue.
void TerminalRenderer::append_legend_taken_down(const Screen& screen, std::string& out) const {
    const int row = legend_terminal_row(screen);
    if (row == 0) return;
    const auto& cells = screen.row_cells(screen_rows);
    const auto shows = [](std::uint8_t cell) { return cell != blank; };
    const int from = static_cast<int>(std::find_if(cells.begin(), cells.end(), shows) - cells.begin());
    const int to = screen_width - static_cast<int>(std::find_if(cells.rbegin(), cells.rend(), shows) - cells.rbegin());
    append_cursor_to(row, from + 1, out);
    for (int column = from; column < to; ++column) out.append(glyphs_[blank]);
}

void TerminalRenderer::append_restore(const Screen& screen, std::string& out) const {
    if (screen_fits()) append_legend_taken_down(screen, out);
    modes_.append_giving_back(ModeGroup::screen, out);
    if (screen_fits()) {
        append_cursor_to(screen.cursor_row() - view_of(screen).top + 1, screen.cursor_column(), out);
    } else {
        out.append(modes_.sequence(Capability::clear_screen));
        append_screen_text(screen, out);
    }
    modes_.append_giving_back(ModeGroup::cursor, out);
}

void TerminalRenderer::append_emergency_restore(const Screen& screen, std::string& out) const {
    if (screen_fits()) {
        // The cursor to the last row shown, for a fresh row under it: the
        // legend's own row, once the legend is taken down.
        const View view = view_of(screen);
        const int legend_row = legend_terminal_row(screen);
        const int last_row = legend_row != 0 ? legend_row - 1 : view.text_rows + (view.legend_row ? 1 : 0);
        append_legend_taken_down(screen, out);
        modes_.append_giving_back(ModeGroup::screen, out);
        append_cursor_to(last_row, 1, out);
        modes_.append_giving_back(ModeGroup::cursor, out);
    } else {
        append_restore(screen, out);
    }
    out.append("\r\n");
}

}  // namespace calcola
