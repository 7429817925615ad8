#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace calcola {

inline constexpr int screen_width = 80;
inline constexpr int screen_rows = 25;
inline constexpr int window_rows = 24;             // rows 1 .. 24 scroll; row 25 stays
inline constexpr int row_full = screen_width + 1;  // column counter of a filled row
inline constexpr std::uint8_t blank = 32;

enum class CursorShape : std::uint8_t { hidden, underline, block };

// Where the entry being edited began: its first cell.
struct EntryPlace {
    int row;  // below 1 once the window has scrolled it away
    int column_counter;
    std::uint64_t number;  // the entries begun so far, this one included
};

// The 80 x 25 text screen: one code-page byte per cell, a cursor given by its
// row and column counter, and the deferred wrap: writing column 80 leaves the
// counter at 81 (row full) until the next character or newline arrives.
// Pure data and arithmetic; a device shows it.
class Screen {
  public:
    Screen() { clear(); }

    std::uint8_t cell(int row, int column) const { return cells_[row - 1][column - 1]; }
    void set_cell(int row, int column, std::uint8_t byte) { cells_[row - 1][column - 1] = byte; }
    const std::array<std::uint8_t, screen_width>& row_cells(int row) const { return cells_[row - 1]; }

    int cursor_row() const { return cursor_row_; }
    int column_counter() const { return column_counter_; }
    // Where the visible cursor stands: column 80 while the row is full.
    int cursor_column() const { return column_counter_ == row_full ? screen_width : column_counter_; }
    void move_cursor(int row, int column_counter);

    CursorShape cursor_shape() const { return cursor_shape_; }
    void set_cursor_shape(CursorShape shape) { cursor_shape_ = shape; }

    // How often the text window has scrolled since the start: a device that
    // remembers the count it last showed can scroll instead of redrawing.
    std::uint64_t window_scrolls() const { return window_scrolls_; }

    // The line editor marks the entry it edits, from the cursor, for a
    // device that shows the entry as a line of its own rather than the
    // screen; nothing is marked between entries.
    void begin_entry();
    void end_entry() { entry_start_.reset(); }
    std::optional<EntryPlace> entry_start() const;

    // A printable byte at the cursor, with the deferred wrap.
    void put(std::uint8_t byte);
    // Several bytes that fit in the rest of the row (no wrap inside).
    void put_run(const std::uint8_t* bytes, int count);
    // Ends the row: column 1 of the next row, scrolling at row 24.
    void newline();
    void scroll_window();
    void blank_row(int row);
    void clear();

  private:
    std::array<std::array<std::uint8_t, screen_width>, screen_rows> cells_{};
    int cursor_row_ = 1;
    int column_counter_ = 1;
    CursorShape cursor_shape_ = CursorShape::hidden;
    std::uint64_t window_scrolls_ = 0;
    struct EntryMark {
        std::int64_t line;  // the row plus the window's scrolls: it stays as the window scrolls
        int column_counter;
        std::uint64_t number;
    };
    std::optional<EntryMark> entry_start_;
    std::uint64_t entries_begun_ = 0;
};

}  // namespace calcola
