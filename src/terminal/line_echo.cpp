#include "terminal/line_echo.hpp"

#include <algorithm>
#include <utility>

namespace calcola {
namespace {

constexpr char backspace = '\b';
constexpr char bell = '\a';

bool row_is_blank(const Screen& screen, int row) {
    const auto& cells = screen.row_cells(row);
    return std::all_of(cells.begin(), cells.end(), [](std::uint8_t cell) { return cell == blank; });
}

// The place of a cell in the text window read row after row, from 0; the
// column counter of a full row gives the next row's first cell.
int linear(int row, int column_counter) { return (row - 1) * screen_width + column_counter - 1; }

// The inverse of linear: with 80 columns, index 85 is row 2, column 6.
std::uint8_t linear_cell(const Screen& screen, int index) {
    return screen.cell(index / screen_width + 1, index % screen_width + 1);
}

}  // namespace

LineEcho::LineEcho(GlyphTable glyphs, TerminalModes modes) : glyphs_(std::move(glyphs)), modes_(std::move(modes)) {}

void LineEcho::start(std::string& out) {
    modes_.append_taking(out);
    shown_ = EchoLine{};
}

void LineEcho::render(const Screen& screen, std::string& out) {
    note_legend(screen, out);
    if (follows_entry(screen)) redraw(wanted_line(screen), out);
}

// The legend cannot be shown: the bell says that it went on or off.
void LineEcho::note_legend(const Screen& screen, std::string& out) {
    const bool legend_on = !row_is_blank(screen, screen_rows);
    if (legend_on != legend_on_) out += bell;
    legend_on_ = legend_on;
}

// Whether `screen` marks an entry still echoed; a new one starts with
// nothing on the line.
bool LineEcho::follows_entry(const Screen& screen) {
    const std::optional<EntryPlace> start = screen.entry_start();
    if (!start || start->number <= sealed_) return false;
    if (start->number != entry_) {
        entry_ = start->number;
        shown_ = EchoLine{};
    }
    return true;
}

// The entry's cells from its start up to the cursor or to the last that
// holds a byte, whichever is further.
LineEcho::EchoLine LineEcho::wanted_line(const Screen& screen) const {
    const EntryPlace start = *screen.entry_start();
    const int first = std::max(linear(start.row, start.column_counter), 0);
    const int limit = std::min(first + static_cast<int>(longest_echo), window_rows * screen_width);
    const int cursor = std::clamp(linear(screen.cursor_row(), screen.column_counter()), first, limit);
    int end = limit;
    while (end > cursor && linear_cell(screen, end - 1) == blank) --end;
    EchoLine line;
    line.length = static_cast<std::size_t>(end - first);
    line.cursor = static_cast<std::size_t>(cursor - first);
    for (std::size_t i = 0; i < line.length; ++i) line.cells[i] = linear_cell(screen, first + static_cast<int>(i));
    return line;
}

// Past its end a line is blank: the terminal's line shows nothing there, or
// the blanks that went over a longer echo.
std::uint8_t LineEcho::cell_of(const EchoLine& line, std::size_t index) {
    return index < line.length ? line.cells[index] : blank;
}

// From what the terminal shows to `wanted`: the cursor taken to the first
// cell that differs, the cells typed up to the last that differs (blanks
// over what the echo lost), and the cursor taken where it is wanted.
void LineEcho::redraw(const EchoLine& wanted, std::string& out) {
    const std::size_t span = std::max(wanted.length, shown_.length);
    std::size_t first = 0;
    while (first < span && cell_of(wanted, first) == cell_of(shown_, first)) ++first;
    std::size_t at = shown_.cursor;
    if (first < span) {
        std::size_t last = span;
        while (cell_of(wanted, last - 1) == cell_of(shown_, last - 1)) --last;
        move_cursor(at, first, wanted, out);
        type_cells(wanted, first, last, out);
        at = last;
    }
    move_cursor(at, wanted.cursor, wanted, out);
    shown_ = wanted;
}

// Back by BS, forward by typing again the cells passed over, which the
// terminal shows already as `line` has them.
void LineEcho::move_cursor(std::size_t from, std::size_t to, const EchoLine& line, std::string& out) const {
    if (to < from) {
        out.append(from - to, backspace);
    } else {
        type_cells(line, from, to, out);
    }
}

void LineEcho::type_cells(const EchoLine& line, std::size_t from, std::size_t to, std::string& out) const {
    for (std::size_t i = from; i < to; ++i) out.append(glyphs_[cell_of(line, i)]);
}

void LineEcho::append_erase(std::string& out) {
    redraw(EchoLine{}, out);
    seal();
}

void LineEcho::append_kept(std::string& out) {
    move_cursor(shown_.cursor, shown_.length, shown_, out);
    seal();
}

std::size_t LineEcho::append_entered(std::string_view text, std::string& out) {
    EchoLine line;
    line.length = std::min(text.size(), longest_echo);
    line.cursor = line.length;
    std::copy_n(text.begin(), line.length, line.cells.begin());
    redraw(line, out);
    seal();
    return line.length;
}

// What the line shows from now on is the output's.
void LineEcho::seal() {
    shown_ = EchoLine{};
    sealed_ = entry_;
}

void LineEcho::append_restore(std::string& out) const {
    modes_.append_giving_back(ModeGroup::screen, out);
    modes_.append_giving_back(ModeGroup::cursor, out);
}

void LineEcho::append_emergency_restore(std::string& out) const {
    append_restore(out);
    if (shown_.length > 0) out.append("\r\n");
}

// The most that one call sends: the modes, the bell, and three walks over
// an echo at most (to the first cell that differs, over the cells that
// differ, to the cursor), each cell a glyph.
std::size_t LineEcho::largest_output() const {
    std::size_t glyph = 1;
    for (const std::string& g : glyphs_) glyph = std::max(glyph, g.size());
    return modes_.total_length() + 1 + 3 * longest_echo * glyph + 2;
}

}  // namespace calcola
