#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace calcola {

inline constexpr std::size_t entry_limit = 255;  // bytes in an entry, a hard limit
inline constexpr std::size_t gather_limit = 16;  // typed characters entered together

// The state of one entry being edited, and the editing operations on it.
// Each operation changes the state and says what the screen must show again;
// none of them touches the screen.
struct EditBuffer {
    std::string text;
    std::size_t cursor = 0;  // 0 .. text.size(); the next character goes here
    bool insert_mode = false;
};

// What an operation asks of the redisplay.
struct EditChange {
    std::size_t first_changed = std::string::npos;  // npos: the text did not change
    bool bell = false;
    bool legend_toggled = false;  // the function-key legend on row 25 goes on or off

    void text_changed_from(std::size_t index) {
        if (index < first_changed) first_changed = index;
    }
};

// The shape of every editing operation, which the key table leads to.
using EditOperation = void (*)(EditBuffer&, EditChange&);

bool is_word_byte(unsigned char byte);

// Characters typed at the cursor: overwriting, or moving the rest right in
// insert mode. A group that would pass the limit is refused whole, with the bell.
void enter_characters(EditBuffer& buffer, std::string_view characters, EditChange& change);
void delete_before_cursor(EditBuffer& buffer, EditChange& change);  // Backspace
void delete_at_cursor(EditBuffer& buffer, EditChange& change);      // Del
void enter_tab(EditBuffer& buffer, EditChange& change);
void clear_entry(EditBuffer& buffer, EditChange& change);
void delete_to_end(EditBuffer& buffer, EditChange& change);
void move_left(EditBuffer& buffer, EditChange& change);
void move_right(EditBuffer& buffer, EditChange& change);  // a blank at the end
void move_home(EditBuffer& buffer, EditChange& change);
void move_end(EditBuffer& buffer, EditChange& change);
void move_word_left(EditBuffer& buffer, EditChange& change);
void move_word_right(EditBuffer& buffer, EditChange& change);
void toggle_insert(EditBuffer& buffer, EditChange& change);
// Operations that leave the buffer as it is and ask only the redisplay.
void ring_bell(EditBuffer& buffer, EditChange& change);
void toggle_legend(EditBuffer& buffer, EditChange& change);
void leave_unchanged(EditBuffer& buffer, EditChange& change);

}  // namespace calcola
