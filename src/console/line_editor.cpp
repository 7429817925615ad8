#include "console/line_editor.hpp"

#include "console/console.hpp"
#include "console/editor_keys.hpp"
#include "console/keyboard.hpp"
#include "console/termination.hpp"

namespace calcola {
namespace {
constexpr std::uint8_t line_feed = 10;
constexpr std::uint8_t stream_null_replacement = 254;
constexpr int legend_field_width = 8;
constexpr int legend_fields = 10;
}  // namespace

std::string LineEditor::edit_line(CodeLocation call_site) {
    start_entry();
    for (;;) {
        if (!pending_.empty() && keyboard_.mode() == InputMode::console && !keyboard_.peek_key()) {
            enter_pending();
        }
        const std::optional<KeyEvent> key = next_key();
        if (!key) {
            enter_pending();
            move_to_end();
            termination_.raise_error(error_code::input_past_end, call_site);
        }
        if (!act_on(*key)) break;
    }
    move_to_end();
    if (console_.mode() == OutputMode::stream) console_.put_entry(buffer_.text);
    return buffer_.text;
}

// Acts on one key as the key table says; false for Enter, which ends the entry.
bool LineEditor::act_on(const KeyEvent& key) {
    const EditorBinding binding = editor_binding(key);
    if (binding.role == KeyRole::character) {
        pending_ += static_cast<char>(key.code);
        if (pending_.size() == gather_limit) enter_pending();
        return true;
    }
    enter_pending();
    if (binding.insert == InsertEffect::off) buffer_.insert_mode = false;
    if (binding.role == KeyRole::enter) return false;
    if (binding.role == KeyRole::break_key) {
        move_to_end();
        termination_.break_program();
    }
    apply(binding.operation);
    return true;
}

void LineEditor::start_entry() {
    buffer_ = EditBuffer{};
    pending_.clear();
    Screen& screen = console_.screen();
    if (screen.column_counter() == row_full) {
        // The waiting cursor never stands on a full row: a blank opens the next one.
        put_on_screen(blank);
        screen.move_cursor(screen.cursor_row(), 1);
    }
    start_row_ = screen.cursor_row();
    start_column_ = screen.column_counter();
    screen.begin_entry();
}

// The next key event with the cursor shown while it is awaited. In input
// stream mode line feeds are passed over and the byte 0 stands for 254.
std::optional<KeyEvent> LineEditor::next_key() {
    Screen& screen = console_.screen();
    for (;;) {
        screen.set_cursor_shape(buffer_.insert_mode ? CursorShape::block : CursorShape::underline);
        std::optional<KeyEvent> key = keyboard_.read_key();
        screen.set_cursor_shape(CursorShape::hidden);
        if (!key || keyboard_.mode() == InputMode::console) return key;
        if (key->code == line_feed) continue;
        if (key->code == 0) key->code = stream_null_replacement;
        return key;
    }
}

LineEditor::CellPosition LineEditor::position_of(std::size_t index) const {
    const int offset = start_column_ - 1 + static_cast<int>(index);
    return {start_row_ + offset / screen_width, offset % screen_width + 1};
}

// Puts the cursor where the next byte written lands on the cell of `index`:
// on a cell reached by wrapping, the row above stands full, so that the
// deferred wrap (and the scrolling at row 24) brings the byte there.
void LineEditor::place_before(std::size_t index) {
    const CellPosition cell = position_of(index);
    if (index > 0 && cell.column == 1) {
        console_.screen().move_cursor(cell.row - 1, row_full);
    } else {
        console_.screen().move_cursor(cell.row, cell.column);
    }
}

void LineEditor::put_on_screen(std::uint8_t byte) {
    Screen& screen = console_.screen();
    const std::uint64_t scrolls_before = screen.window_scrolls();
    screen.put(byte);
    start_row_ -= static_cast<int>(screen.window_scrolls() - scrolls_before);
}

void LineEditor::redisplay(const EditChange& change, std::size_t old_length) {
    if (change.bell) console_.ring_bell();
    if (change.legend_toggled) toggle_legend_row();
    if (change.first_changed != std::string::npos) {
        const std::string& text = buffer_.text;
        place_before(change.first_changed);
        for (std::size_t i = change.first_changed; i < text.size(); ++i) {
            put_on_screen(static_cast<std::uint8_t>(text[i]));
        }
        for (std::size_t i = text.size(); i < old_length; ++i) put_on_screen(blank);
    }
    place_cursor();
}

// The cursor to the cell of its index. A cursor that would wait on a full
// row writes the byte under it (a blank at the end) into the next row and
// steps back onto it.
void LineEditor::place_cursor() {
    place_before(buffer_.cursor);
    Screen& screen = console_.screen();
    if (screen.column_counter() != row_full) return;
    const std::string& text = buffer_.text;
    put_on_screen(buffer_.cursor < text.size() ? static_cast<std::uint8_t>(text[buffer_.cursor]) : blank);
    screen.move_cursor(screen.cursor_row(), 1);
}

void LineEditor::move_to_end() {
    buffer_.cursor = buffer_.text.size();
    place_cursor();
    console_.screen().end_entry();
}

void LineEditor::enter_pending() {
    if (pending_.empty()) return;
    const std::size_t old_length = buffer_.text.size();
    EditChange change;
    enter_characters(buffer_, pending_, change);
    pending_.clear();
    redisplay(change, old_length);
}

void LineEditor::apply(EditOperation operation) {
    const std::size_t old_length = buffer_.text.size();
    EditChange change;
    operation(buffer_, change);
    redisplay(change, old_length);
}

// Row 25 lies outside the text window: the legend is written there cell by
// cell and the cursor does not move.
void LineEditor::toggle_legend_row() {
    legend_shown_ = !legend_shown_;
    Screen& screen = console_.screen();
    screen.blank_row(screen_rows);
    if (!legend_shown_) return;
    for (int field = 0; field < legend_fields; ++field) {
        const int key_number = field + 1;
        const int column = field * legend_field_width + 1;
        if (key_number < 10) {
            screen.set_cell(screen_rows, column, static_cast<std::uint8_t>('0' + key_number));
        } else {
            screen.set_cell(screen_rows, column, '1');
            screen.set_cell(screen_rows, column + 1, '0');
        }
    }
}

}  // namespace calcola
