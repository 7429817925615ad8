/*
 * Keeps the cells, the cursor and the scroll count in step as text is written. Writing advances
 * the column counter; a newline, explicit or from put's deferred wrap, moves down a row or, on the
 * window's last row, scrolls the window and leaves the row below it untouched.
 */
#include "console/screen.hpp"

#include <algorithm>
#include <cstring>

namespace calcola {

void Screen::move_cursor(int row, int column_counter) {
    cursor_row_ = std::clamp(row, 1, window_rows);
    column_counter_ = std::clamp(column_counter, 1, row_full);
}

void Screen::begin_entry() {
    entry_start_ =
        EntryMark{cursor_row_ + static_cast<std::int64_t>(window_scrolls_), column_counter_, ++entries_begun_};
}

std::optional<EntryPlace> Screen::entry_start() const {
    if (!entry_start_) return std::nullopt;
    const std::int64_t row = entry_start_->line - static_cast<std::int64_t>(window_scrolls_);
    // Rows further up are all reported as -1, so the 64-bit difference cannot fall below what an
    // int holds.
    return EntryPlace{static_cast<int>(std::max<std::int64_t>(row, -1)), entry_start_->column_counter,
                      entry_start_->number};
}

void Screen::put(std::uint8_t byte) {
    if (column_counter_ == row_full) newline();
    set_cell(cursor_row_, column_counter_, byte);
    ++column_counter_;
}

void Screen::put_run(const std::uint8_t* bytes, int count) {
    // Unlike put, this does not wrap a full row first: count must be at most 81 minus the column
    // counter, or the copy runs past the row.
    std::memcpy(&cells_[cursor_row_ - 1][column_counter_ - 1], bytes, count);
    column_counter_ += count;
}

void Screen::newline() {
    column_counter_ = 1;
    if (cursor_row_ == window_rows) {
        scroll_window();
    } else {
        ++cursor_row_;
    }
}

void Screen::scroll_window() {
    std::move(cells_.begin() + 1, cells_.begin() + window_rows, cells_.begin());
    blank_row(window_rows);
    ++window_scrolls_;
}

void Screen::blank_row(int row) { cells_[row - 1].fill(blank); }

void Screen::clear() {
    for (int row = 1; row <= screen_rows; ++row) blank_row(row);
    cursor_row_ = 1;
    column_counter_ = 1;
}

}  // namespace calcola
