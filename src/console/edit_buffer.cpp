/*
 * Applies editing keys to one entry, held as its text, a cursor and an insert flag. The operations
 * keep the cursor between 0 and the text's size, and those that alter the text report the lowest
 * index changed through EditChange. Text grows only in enter_characters, which Tab and a move
 * right at the end also go through, so its limit check and bell cover them too.
 */
#include "console/edit_buffer.hpp"

#include <algorithm>

namespace calcola {

bool is_word_byte(unsigned char byte) {
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

void enter_characters(EditBuffer& buffer, std::string_view characters, EditChange& change) {
    if (characters.empty()) return;
    const std::size_t count = characters.size();
    // Overwriting lengthens the text only by what passes its end: 10 bytes, the cursor at 8 and 5
    // characters typed give max(10, 13) = 13.
    const std::size_t new_length =
        buffer.insert_mode ? buffer.text.size() + count : std::max(buffer.text.size(), buffer.cursor + count);
    if (new_length > entry_limit) {
        change.bell = true;
        return;
    }
    if (buffer.insert_mode) {
        buffer.text.insert(buffer.cursor, characters);
    } else {
        // The replaced count stops at the end of the text, and the surplus extends it: in the same
        // example 5 characters replace the last 2 bytes.
        buffer.text.replace(buffer.cursor, std::min(count, buffer.text.size() - buffer.cursor), characters);
    }
    // Reported before the cursor advances, because the change starts at its old position.
    change.text_changed_from(buffer.cursor);
    buffer.cursor += count;
}

void delete_before_cursor(EditBuffer& buffer, EditChange& change) {
    if (buffer.text.empty()) return;
    // At the start of a non-empty entry Backspace takes the byte under the cursor.
    const std::size_t removed = buffer.cursor > 0 ? buffer.cursor - 1 : 0;
    buffer.text.erase(removed, 1);
    buffer.cursor = removed;
    change.text_changed_from(removed);
}

void delete_at_cursor(EditBuffer& buffer, EditChange& change) {
    // Nothing lies under the cursor at the end, so no change is reported and no redisplay asked
    // for.
    if (buffer.cursor == buffer.text.size()) return;
    buffer.text.erase(buffer.cursor, 1);
    change.text_changed_from(buffer.cursor);
}

void enter_tab(EditBuffer& buffer, EditChange& change) {
    // Gives 1 to 8 blanks, up to the next multiple of 8: cursor 3 gives 5, cursor 8 gives 8. When
    // overwriting, they replace the text they pass over.
    const std::size_t blanks = 8 - buffer.cursor % 8;
    enter_characters(buffer, std::string(blanks, ' '), change);
}

void clear_entry(EditBuffer& buffer, EditChange& change) {
    // Tested before the text is cleared, so that an entry already empty reports no change.
    if (!buffer.text.empty()) change.text_changed_from(0);
    buffer.text.clear();
    buffer.cursor = 0;
}

void delete_to_end(EditBuffer& buffer, EditChange& change) {
    if (buffer.cursor == buffer.text.size()) return;
    buffer.text.erase(buffer.cursor);
    change.text_changed_from(buffer.cursor);
}

void move_left(EditBuffer& buffer, EditChange&) {
    if (buffer.cursor > 0) --buffer.cursor;
}

void move_right(EditBuffer& buffer, EditChange& change) {
    if (buffer.cursor < buffer.text.size()) {
        ++buffer.cursor;
    } else {
        enter_characters(buffer, " ", change);
    }
}

void move_home(EditBuffer& buffer, EditChange&) { buffer.cursor = 0; }

void move_end(EditBuffer& buffer, EditChange&) { buffer.cursor = buffer.text.size(); }

// Skips non-word bytes to the left, then the word before them, and stops on its first byte: in
// "ab, cd" the cursor goes from 4 to 0.
void move_word_left(EditBuffer& buffer, EditChange&) {
    const std::string& text = buffer.text;
    std::size_t index = buffer.cursor;
    while (index > 0 && !is_word_byte(text[index - 1])) --index;
    while (index > 0 && is_word_byte(text[index - 1])) --index;
    buffer.cursor = index;
}

// Leaves the current word first, then the bytes between words: in "ab, cd" the cursor goes from 0
// to 4. With no further word it stops at the end.
void move_word_right(EditBuffer& buffer, EditChange&) {
    const std::string& text = buffer.text;
    std::size_t index = buffer.cursor;
    while (index < text.size() && is_word_byte(text[index])) ++index;
    while (index < text.size() && !is_word_byte(text[index])) ++index;
    buffer.cursor = index;
}

void toggle_insert(EditBuffer& buffer, EditChange&) { buffer.insert_mode = !buffer.insert_mode; }

void ring_bell(EditBuffer&, EditChange& change) { change.bell = true; }

void toggle_legend(EditBuffer&, EditChange& change) { change.legend_toggled = true; }

void leave_unchanged(EditBuffer&, EditChange&) {}

}  // namespace calcola
