/*
 * Checks the edits made to a line entry, each as a change from one buffer state to another. An
 * operation gets the buffer, which it alters in place, and a fresh change record, in which it
 * notes where the text first changed, whether to ring the bell and whether to toggle the legend.
 * The tests are tables: a row gives the state before and the expected outcome, and one shared
 * function compares the two. Text entry takes its characters as an argument and so has a table of
 * its own.
 */
#include "console/edit_buffer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace calcola {
namespace {

// Stands for no change in the text; 0 cannot, since a change may start at index 0.
constexpr std::size_t unchanged = std::string::npos;

struct State {
    // A view does not own its bytes, so a row's text must be a literal or one of the long-lived
    // strings below; a temporary string would be gone before the test reads it.
    std::string_view text;
    std::size_t cursor;
    bool insert_mode = false;
};

// What an operation must leave: the buffer, and what it asks of the redisplay.
struct Outcome {
    State after;
    // The defaults describe an edit that asks nothing of the redisplay, so a row names only what
    // departs from them.
    std::size_t first_changed = unchanged;
    bool bell = false;
    bool legend_toggled = false;
};

// The checks are non-fatal, so one wrong edit reports each field that differs, with the row's
// property as its label.
void expect_outcome(const char* property, const EditBuffer& buffer, const EditChange& change, const Outcome& expected) {
    EXPECT_EQ(buffer.text, expected.after.text) << property;
    EXPECT_EQ(buffer.cursor, expected.after.cursor) << property;
    EXPECT_EQ(buffer.insert_mode, expected.after.insert_mode) << property;
    EXPECT_EQ(change.first_changed, expected.first_changed) << property;
    EXPECT_EQ(change.bell, expected.bell) << property;
    EXPECT_EQ(change.legend_toggled, expected.legend_toggled) << property;
}

EditBuffer buffer_of(const State& state) { return {std::string(state.text), state.cursor, state.insert_mode}; }

const std::string full(entry_limit, 'a');  // an entry at the limit
// The limit is 255: 250 bytes and a group of 5 reach it exactly, while a group of 6 does not fit.
const std::string nearly_full(250, 'a');
const std::string filled_up = std::string(250, 'a').append(5, 'b');
const std::string full_from_x = std::string(1, 'x').append(entry_limit - 1, 'a');
const std::string full_with_blank_at_247 = std::string(247, 'a').append(1, ' ').append(7, 'a');

struct EnterRow {
    const char* property;
    State before;
    std::string_view characters;
    Outcome outcome;
};

// The limit applies to the length the entry would have afterwards, and a group goes in whole or
// not at all. One character overwritten in a full entry leaves 255 bytes and is taken; the same
// character inserted would make 256, so it is refused with the bell and the text stays.
TEST(EditBuffer, EnteringCharacters) {
    // clang-format off
    const EnterRow rows[] = {
        {"overwrite replaces the bytes at the cursor", {"abc", 1}, "XY", {{"aXY", 3}, 1}},
        {"overwrite extends the entry past its end", {"abc", 2}, "XYZ", {{"abXYZ", 5}, 2}},
        {"at the end the entry grows", {"ab", 2}, "c", {{"abc", 3}, 2}},
        {"insert mode moves the rest right", {"abc", 1, true}, "XY", {{"aXYbc", 3, true}, 1}},
        {"a group that reaches the limit is entered", {nearly_full, 250}, "bbbbb",
         {{filled_up, 255}, 250}},
        {"a group that would pass the limit is refused whole", {nearly_full, 250}, "bbbbbb",
         {{nearly_full, 250}, unchanged, true}},
        {"overwrite inside a full entry fits", {full, 0}, "x", {{full_from_x, 1}, 0}},
        {"insert into a full entry is refused", {full, 0, true}, "x", {{full, 0, true}, unchanged, true}},
        {"no characters change nothing", {"ab", 1}, "", {{"ab", 1}}},
    };
    // clang-format on
    for (const EnterRow& row : rows) {
        EditBuffer buffer = buffer_of(row.before);
        EditChange change;
        enter_characters(buffer, row.characters, change);
        expect_outcome(row.property, buffer, change, row.outcome);
    }
}

struct OperationRow {
    const char* property;
    // Takes the buffer and the change record and nothing else, so one loop can run deletions, tabs
    // and cursor moves alike.
    EditOperation operation;
    State before;
    Outcome outcome;
};

// A tab enters 8 - index % 8 blanks: 5 at index 3, one at index 247, and 6 at index 250, which
// would reach 256 and is refused. Word moves to the left pass separators first and then the word;
// to the right, the word first and then the separators. Cursor moves report no changed text,
// except right at the end, which enters a blank. The literals with \xE9 are split because c and d
// would otherwise be read as more hex digits.
TEST(EditBuffer, Operations) {
    // clang-format off
    const OperationRow rows[] = {
        // Removing bytes.
        {"backspace removes the byte before the cursor", delete_before_cursor, {"abc", 2}, {{"ac", 1}, 1}},
        {"backspace at the end", delete_before_cursor, {"abc", 3}, {{"ab", 2}, 2}},
        {"backspace at index 0 removes the byte under the cursor", delete_before_cursor, {"abc", 0}, {{"bc", 0}, 0}},
        {"backspace on an empty entry does nothing", delete_before_cursor, {"", 0}, {{"", 0}}},
        {"backspace leaves insert mode alone", delete_before_cursor, {"abc", 2, true}, {{"ac", 1, true}, 1}},
        {"del removes the byte under the cursor", delete_at_cursor, {"abc", 1}, {{"ac", 1}, 1}},
        {"del at the end does nothing", delete_at_cursor, {"abc", 3}, {{"abc", 3}}},
        {"clear removes the whole entry", clear_entry, {"abc", 1}, {{"", 0}, 0}},
        {"clear on an empty entry changes nothing", clear_entry, {"", 0}, {{"", 0}}},
        {"delete to end keeps what stands before the cursor", delete_to_end, {"abcd", 2}, {{"ab", 2}, 2}},
        {"delete to end at the end does nothing", delete_to_end, {"abcd", 4}, {{"abcd", 4}}},

        // Tab: blanks up to the next multiple of 8, counted from the entry's start.
        {"tab at index 3 enters 5 blanks", enter_tab, {"abc", 3}, {{"abc     ", 8}, 3}},
        {"tab at index 0 enters 8 blanks", enter_tab, {"", 0}, {{"        ", 8}, 0}},
        {"tab overwrites in overwrite mode", enter_tab, {"abcdefghij", 0}, {{"        ij", 8}, 0}},
        {"tab inserts in insert mode", enter_tab, {"ab", 0, true}, {{"        ab", 8, true}, 0}},
        {"tab that would pass the limit enters nothing", enter_tab, {nearly_full, 250},
         {{nearly_full, 250}, unchanged, true}},
        {"tab overwriting inside a full entry fits", enter_tab, {full, 247}, {{full_with_blank_at_247, 248}, 247}},

        // Moving the cursor.
        {"left moves one place", move_left, {"ab", 1}, {{"ab", 0}}},
        {"left at index 0 does nothing", move_left, {"ab", 0}, {{"ab", 0}}},
        {"right moves one place", move_right, {"ab", 0, true}, {{"ab", 1, true}}},
        {"right at the end enters a blank", move_right, {"ab", 2}, {{"ab ", 3}, 2}},
        {"right at the end of a full entry rings", move_right, {full, entry_limit},
         {{full, entry_limit}, unchanged, true}},
        {"home goes to index 0", move_home, {"abc", 2}, {{"abc", 0}}},
        {"end goes to the end", move_end, {"abc", 1}, {{"abc", 3}}},

        // Words: digits and ASCII letters; every other byte separates.
        {"word left to the start of the previous word", move_word_left, {"ab cd", 5}, {{"ab cd", 3}}},
        {"word left from a word start to the word before", move_word_left, {"ab cd", 3}, {{"ab cd", 0}}},
        {"word left from inside a word to its start", move_word_left, {"abc def", 6}, {{"abc def", 4}}},
        {"word left over separators only", move_word_left, {"  ,,", 4}, {{"  ,,", 0}}},
        {"a comma separates words", move_word_left, {"x1,y2", 5}, {{"x1,y2", 3}}},
        {"a byte above 127 separates words", move_word_left, {"ab\xE9" "cd", 5}, {{"ab\xE9" "cd", 3}}},
        {"word right to the start of the next word", move_word_right, {"ab cd", 0}, {{"ab cd", 3}}},
        {"word right from the last word to the end", move_word_right, {"ab cd", 3}, {{"ab cd", 5}}},
        {"word right from a separator to the next word", move_word_right, {"ab  cd", 2}, {{"ab  cd", 4}}},
        {"word right past a byte above 127", move_word_right, {"ab\xE9" "cd", 0}, {{"ab\xE9" "cd", 3}}},

        // Operations on the mode and the screen alone.
        {"insert mode goes on", toggle_insert, {"ab", 1}, {{"ab", 1, true}}},
        {"insert mode goes off", toggle_insert, {"ab", 1, true}, {{"ab", 1}}},
        {"the bell only rings", ring_bell, {"ab", 1, true}, {{"ab", 1, true}, unchanged, true}},
        {"the legend only asks for row 25", toggle_legend, {"ab", 1}, {{"ab", 1}, unchanged, false, true}},
        {"nothing changes nothing", leave_unchanged, {"ab", 1, true}, {{"ab", 1, true}}},
    };
    // clang-format on
    for (const OperationRow& row : rows) {
        EditBuffer buffer = buffer_of(row.before);
        EditChange change;
        row.operation(buffer, change);
        expect_outcome(row.property, buffer, change, row.outcome);
    }
}

}  // namespace
}  // namespace calcola
