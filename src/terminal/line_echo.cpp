/*
 * Keeps the current entry visible by comparing the cells on the screen model with what was last
 * typed and sending only what follows the first difference. Each render collects the entry's
 * cells, finds the prefix shared with the previous echo, emits glyphs, blanks and backspaces, then
 * stores the text, length and cursor for the next call. Those stored values must match the
 * terminal, so starting afresh and erasing both reset them.
 */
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

// sealed_ and legend_on_ are kept, so an erased entry stays unechoed after a stop and an unchanged
// legend rings no bell.
void LineEcho::start(std::string& out) {
    modes_.append_taking(out);
    echoed_length_ = 0;
    echo_cursor_ = 0;
}

// Counts cells, not bytes: each glyph is taken to fill one column, however many bytes it has.
void LineEcho::move_back(std::size_t count, std::string& out) const { out.append(count, backspace); }

void LineEcho::retype(const std::uint8_t* cells, std::size_t count, std::string& out) const {
    for (std::size_t i = 0; i < count; ++i) out.append(glyphs_[cells[i]]);
}

void LineEcho::render(const Screen& screen, std::string& out) {
    const bool legend_on = !row_is_blank(screen, screen_rows);
    // Rings when the legend appears and when it goes, ahead of the return below, so even with no
    // entry to echo.
    if (legend_on != legend_on_) out += bell;
    legend_on_ = legend_on;
    const std::optional<EntryPlace> start = screen.entry_start();
    if (!start || start->number <= sealed_) return;
    if (start->number != entry_) {
        entry_ = start->number;
        echoed_length_ = 0;
        echo_cursor_ = 0;
    }
    // The entry: its cells from its start up to the cursor or to the last
    // that holds a byte, whichever is further.
    const int first = std::max(linear(start->row, start->column_counter), 0);
    const int window_end = window_rows * screen_width;
    const int limit = std::min(first + static_cast<int>(longest_echo), window_end);
    const int cursor = std::clamp(linear(screen.cursor_row(), screen.column_counter()), first, limit);
    int end = cursor;
    // Searching backwards keeps the blanks inside the entry; trailing ones count only up to the
    // cursor.
    for (int index = limit - 1; index >= end; --index) {
        if (linear_cell(screen, index) != blank) {
            end = index + 1;
            break;
        }
    }
    Cells text{};
    const auto length = static_cast<std::size_t>(end - first);
    for (std::size_t i = 0; i < length; ++i) text[i] = linear_cell(screen, first + static_cast<int>(i));
    const auto wanted_cursor = static_cast<std::size_t>(cursor - first);

    // From the first cell that differs: the cursor taken there, the rest
    // typed, blanks over what the echo lost, and the cursor back.
    std::size_t same = 0;
    while (same < length && same < echoed_length_ && text[same] == echoed_[same]) ++same;
    // Same text, so only the cursor moves; to the right it travels by retyping the cells it
    // passes.
    if (same == length && same == echoed_length_) {
        if (wanted_cursor < echo_cursor_)
            move_back(echo_cursor_ - wanted_cursor, out);
        else
            retype(text.data() + echo_cursor_, wanted_cursor - echo_cursor_, out);
    } else {
        // With "abcd" echoed, the cursor after d, and c deleted: two backspaces, d, one blank over
        // the old d, then 4 - 2 = 2 backspaces put the cursor on the new d.
        if (echo_cursor_ > same)
            move_back(echo_cursor_ - same, out);
        else
            retype(echoed_.data() + echo_cursor_, same - echo_cursor_, out);
        retype(text.data() + same, length - same, out);
        std::size_t at = length;
        if (echoed_length_ > length) {
            out.append(echoed_length_ - length, ' ');
            at = echoed_length_;
        }
        move_back(at - wanted_cursor, out);
    }
    echoed_ = text;
    echoed_length_ = length;
    echo_cursor_ = wanted_cursor;
}

void LineEcho::append_erase(std::string& out) {
    move_back(echo_cursor_, out);
    out.append(echoed_length_, ' ');
    move_back(echoed_length_, out);
    echoed_length_ = 0;
    echo_cursor_ = 0;
    sealed_ = entry_;
}

void LineEcho::append_restore(std::string& out) const {
    modes_.append_giving_back(ModeGroup::screen, out);
    modes_.append_giving_back(ModeGroup::cursor, out);
}

void LineEcho::append_emergency_restore(std::string& out) const {
    append_restore(out);
    if (echoed_length_ > 0) out.append("\r\n");
}

// Allows each cell, twice over, its longest glyph, a blank and a backspace: with 3-byte glyphs, 2
// * 256 * 5 + 8 = 2568 bytes besides the modes.
std::size_t LineEcho::largest_output() const {
    std::size_t glyph = 1;
    for (const std::string& g : glyphs_) glyph = std::max(glyph, g.size());
    return modes_.total_length() + 2 * longest_echo * (glyph + 2) + 8;
}

}  // namespace calcola
