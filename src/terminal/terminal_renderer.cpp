#include "terminal/terminal_renderer.hpp"

#include <algorithm>
#include <utility>

namespace calcola {
namespace {

constexpr std::string_view clear_all = "\x1b[H\x1b[2J";  // home, erase display

// DECSTBM: the terminal rows from 1 to `bottom` scroll.
std::string scroll_region(int bottom) { return "\x1b[1;" + std::to_string(bottom) + 'r'; }

bool row_is_blank(const Screen& screen, int row) {
    const auto& cells = screen.row_cells(row);
    return std::all_of(cells.begin(), cells.end(), [](std::uint8_t cell) { return cell == blank; });
}

// `text` broken at blanks into lines of at most `columns`; empty when a word
// is longer than that.
std::vector<std::string> wrap_words(std::string_view text, int columns) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t space = std::min(text.find(' ', at), text.size());
        const std::string_view word = text.substr(at, space - at);
        at = space + 1;
        if (word.size() > static_cast<std::size_t>(columns)) return {};
        if (!line.empty() && line.size() + 1 + word.size() > static_cast<std::size_t>(columns)) {
            lines.push_back(std::move(line));
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

}  // namespace

std::string cursor_to(int row, int column) {
    return "\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
}

// The longest form whose lines, broken at blanks, fit the window; where no
// form does, the size alone broken anywhere, and at the very least a sign.
std::vector<std::string> too_small_notice(int columns, int rows) {
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    const std::string size_now = "ora " + std::to_string(columns) + " x " + std::to_string(rows) + '.';
    const std::vector<std::vector<std::string>> forms = {
        {"Terminale troppo piccolo:", "servono 80 x 24,", size_now},
        {"Terminale troppo piccolo:", "servono 80 x 24."},
        {"Troppo piccolo:", "servono 80 x 24."},
        {"servono 80 x 24."},
        {"80 x 24"},
        {"80x24"},
    };
    for (const auto& form : forms) {
        std::vector<std::string> lines;
        bool whole = true;
        for (const std::string& text : form) {
            const std::vector<std::string> wrapped = wrap_words(text, columns);
            whole = whole && !wrapped.empty();
            lines.insert(lines.end(), wrapped.begin(), wrapped.end());
        }
        if (whole && lines.size() <= static_cast<std::size_t>(rows)) return lines;
    }
    constexpr std::string_view size_alone = "80x24";
    if (static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows) >= size_alone.size()) {
        std::vector<std::string> pieces;
        for (std::size_t at = 0; at < size_alone.size(); at += static_cast<std::size_t>(columns)) {
            pieces.emplace_back(size_alone.substr(at, static_cast<std::size_t>(columns)));
        }
        return pieces;
    }
    return {"!"};
}

TerminalRenderer::TerminalRenderer(GlyphTable glyphs, TerminalModes modes)
    : glyphs_(std::move(glyphs)), modes_(std::move(modes)) {}

std::string TerminalRenderer::start_sequence() {
    known_ = false;
    return modes_.taking();
}

void TerminalRenderer::set_terminal_size(int columns, int rows) {
    columns_ = columns;
    rows_ = rows;
    known_ = false;
    notice_shown_ = false;
}

bool TerminalRenderer::screen_fits() const {
    if (columns_ <= 0 || rows_ <= 0) return true;
    return columns_ >= screen_width && rows_ >= smallest_terminal_rows;
}

int TerminalRenderer::shown_rows() const {
    return rows_ > 0 && rows_ < screen_rows ? smallest_terminal_rows : screen_rows;
}

int TerminalRenderer::top_row(const Screen& screen) const {
    if (shown_rows() == screen_rows || row_is_blank(screen, screen_rows)) return 1;
    const bool cursor_on_first_row = screen.cursor_shape() != CursorShape::hidden && screen.cursor_row() == 1;
    return cursor_on_first_row ? 1 : 1 + screen_rows - shown_rows();
}

void TerminalRenderer::render(const Screen& screen, std::string& out) {
    if (!screen_fits()) {
        if (!notice_shown_) out.append(too_small_sequence(columns_, rows_));
        notice_shown_ = true;
        return;
    }
    const int top = top_row(screen);
    if (!known_ || top != shown_top_) {
        start_view(top, out);
        shown_scrolls_ = screen.window_scrolls();
    }
    scroll_window(screen.window_scrolls(), out);
    for (int row = top; row < top + shown_rows(); ++row) render_row(screen, row, out);
    render_cursor(screen, out);
}

// The rows of the text window that the terminal shows scroll as a region;
// the rest of the terminal is cleared.
void TerminalRenderer::start_view(int top, std::string& out) {
    out.append(scroll_region(window_rows - top + 1))
        .append(modes_.set(TerminalMode::default_attributes))
        .append(clear_all);
    for (auto& row : shown_) row.fill(blank);
    out.append(modes_.set(TerminalMode::cursor_hidden));
    shown_shape_ = CursorShape::hidden;
    shown_cursor_row_ = 0;
    shown_top_ = top;
    known_ = true;
}

// A window that scrolled fewer times than the terminal shows of it is
// scrolled on the terminal too: line feeds at the bottom of the scroll
// region move its rows up and leave row 25 alone. Further rows are simply
// rewritten.
void TerminalRenderer::scroll_window(std::uint64_t scrolls, std::string& out) {
    const std::uint64_t pending = scrolls - shown_scrolls_;
    shown_scrolls_ = scrolls;
    const int region_rows = window_rows - shown_top_ + 1;
    if (pending == 0 || pending >= static_cast<std::uint64_t>(region_rows)) return;
    const int count = static_cast<int>(pending);
    out.append(cursor_to(region_rows, 1)).append(static_cast<std::size_t>(count), '\n');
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
    out.append(cursor_to(row - shown_top_ + 1, from + 1));
    for (int column = from; column < to; ++column) out.append(glyphs_[wanted[column]]);
    std::copy(wanted.begin() + from, wanted.begin() + to, shown.begin() + from);
    shown_cursor_row_ = 0;
}

void TerminalRenderer::render_cursor(const Screen& screen, std::string& out) {
    const CursorShape shape = screen.cursor_shape();
    if (shape == CursorShape::hidden) {
        if (shown_shape_ != CursorShape::hidden) out.append(modes_.set(TerminalMode::cursor_hidden));
        shown_shape_ = shape;
        return;
    }
    if (shown_cursor_row_ != screen.cursor_row() || shown_cursor_column_ != screen.cursor_column()) {
        out.append(cursor_to(screen.cursor_row() - shown_top_ + 1, screen.cursor_column()));
        shown_cursor_row_ = screen.cursor_row();
        shown_cursor_column_ = screen.cursor_column();
    }
    if (shape != shown_shape_) {
        const CursorShapeSequences& shapes = modes_.cursor_shapes();
        out.append(shape == CursorShape::block ? shapes.block : shapes.underline);
        if (shown_shape_ == CursorShape::hidden) out.append(modes_.reset(TerminalMode::cursor_hidden));
        shown_shape_ = shape;
    }
}

std::string TerminalRenderer::too_small_sequence(int columns, int rows) {
    known_ = false;  // when it grows again, everything is drawn afresh
    std::string out = modes_.reset(TerminalMode::scroll_region);
    out.append(modes_.set(TerminalMode::default_attributes))
        .append(clear_all)
        .append(modes_.set(TerminalMode::cursor_hidden));
    int row = 1;
    for (const std::string& line : too_small_notice(columns, rows)) out.append(cursor_to(row++, 1)).append(line);
    return out;
}

std::string TerminalRenderer::giving_back_around(const std::string& cursor_placement) const {
    return modes_.giving_back(ModeGroup::screen).append(cursor_placement).append(modes_.giving_back(ModeGroup::cursor));
}

// The text window's rows down to the cursor's (or to the last that holds
// text), each without its trailing blanks but the cursor's row kept up to the
// cursor, so that the terminal's cursor ends behind the last output.
std::string TerminalRenderer::screen_text(const Screen& screen) const {
    int last_row = screen.cursor_row();
    for (int row = window_rows; row > last_row; --row) {
        if (!row_is_blank(screen, row)) {
            last_row = row;
            break;
        }
    }
    std::string text;
    for (int row = 1; row <= last_row; ++row) {
        const auto& cells = screen.row_cells(row);
        const auto end = std::find_if(cells.rbegin(), cells.rend(), [](std::uint8_t cell) { return cell != blank; });
        int length = static_cast<int>(cells.rend() - end);
        if (row == screen.cursor_row()) length = std::max(length, screen.column_counter() - 1);
        if (row > 1) text.append("\r\n");
        for (int column = 0; column < length; ++column) text.append(glyphs_[cells[column]]);
    }
    return text;
}

std::string TerminalRenderer::restore_sequence(const Screen& screen) const {
    if (!screen_fits()) return giving_back_around(std::string(clear_all).append(screen_text(screen)));
    return giving_back_around(cursor_to(screen.cursor_row() - top_row(screen) + 1, screen.cursor_column()));
}

std::string TerminalRenderer::emergency_restore_sequence(const Screen& screen) const {
    if (!screen_fits()) return restore_sequence(screen).append("\r\n");
    return giving_back_around(cursor_to(shown_rows(), 1)).append("\r\n");
}

}  // namespace calcola
