/*
 * Looks up key events with editor_binding and checks the binding each one gets: an operation, a
 * role and what happens to insert mode. key_table writes the expected bindings out by hand, with
 * literal rows for the named keys and loops for runs of neighbouring codes. The first test walks
 * those rows and uses describe to print both bindings when they differ. The second sweeps all 256
 * codes of both the character and the extended kind, whether a row lists them or not, and checks
 * only that operation and role agree.
 */
#include "console/editor_keys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calcola {
namespace {

using enum InsertEffect;

// Expected bindings that many rows share. The three with a null operation name another role, while
// bell and nothing give no role and so rely on its default being KeyRole::operation. The second
// test demands exactly this pairing.
const EditorBinding entered{nullptr, kept, KeyRole::character};
const EditorBinding enter_key{nullptr, off, KeyRole::enter};
const EditorBinding break_key{nullptr, kept, KeyRole::break_key};
const EditorBinding bell{ring_bell, kept};
// A key without effect still has a real operation, leave_unchanged, so null stays reserved for the
// keys with a role other than operation.
const EditorBinding nothing{leave_unchanged, kept};

// Puts a binding into words for a failure message: {move_left, off} becomes "operation move_left,
// insert mode off", and break_key becomes "break key, insert mode kept".
std::string describe(const EditorBinding& binding) {
    struct Named {
        EditOperation operation;
        const char* name;
    };
    // An operation carries no name of its own, so it is searched for in this list. A new operation
    // has to be added here too; until then it prints as "?", which affects the message but not the
    // result of a test.
    static const Named operations[] = {
        {delete_before_cursor, "delete_before_cursor"},
        {delete_at_cursor, "delete_at_cursor"},
        {enter_tab, "enter_tab"},
        {clear_entry, "clear_entry"},
        {delete_to_end, "delete_to_end"},
        {move_left, "move_left"},
        {move_right, "move_right"},
        {move_home, "move_home"},
        {move_end, "move_end"},
        {move_word_left, "move_word_left"},
        {move_word_right, "move_word_right"},
        {toggle_insert, "toggle_insert"},
        {ring_bell, "ring_bell"},
        {toggle_legend, "toggle_legend"},
        {leave_unchanged, "leave_unchanged"},
    };
    // Indexed by the numeric value of the role, so the strings must stay in the order of KeyRole's
    // enumerators.
    static const char* const roles[] = {"operation", "character", "enter", "break key"};
    std::string text = roles[static_cast<int>(binding.role)];
    if (binding.operation != nullptr) {
        const char* name = "?";
        for (const Named& named : operations) {
            if (named.operation == binding.operation) name = named.name;
        }
        text = text + " " + name;
    }
    return text + (binding.insert == off ? ", insert mode off" : ", insert mode kept");
}

// One expected lookup. The key is only a label for messages and need not be unique: all printable
// characters share one, which is why the failure message adds the code.
struct KeyRow {
    std::string key;
    KeyEvent event;
    EditorBinding binding;
};

std::string numbered(const char* name, int number) {
    std::string text = name;
    text += std::to_string(number);
    return text;
}

KeyEvent character(std::uint8_t code) { return KeyEvent::character(code); }
KeyEvent extended(std::uint8_t code) { return KeyEvent::extended(code); }

// Every key event of the line editor, as the table of keys lists them.
std::vector<KeyRow> key_table() {
    // Ctrl with a letter arrives as the letter's place in the alphabet, so Ctrl+U is 21. Several
    // operations have two keys, an extended one and a control character, and both rows must agree,
    // as with Left and Ctrl+]. Ctrl+J differs from F11 although both leave the entry unchanged: it
    // also turns insert mode off.
    std::vector<KeyRow> rows = {
        {"Enter", character(13), enter_key},
        {"Backspace", character(8), {delete_before_cursor, kept}},
        {"Del", extended(key_code::del), {delete_at_cursor, kept}},
        {"Tab", character(9), {enter_tab, kept}},
        {"Esc", character(27), {clear_entry, off}},
        {"Ctrl+U", character(21), {clear_entry, off}},
        {"Ctrl+End", extended(key_code::ctrl_end), {delete_to_end, off}},
        {"Ctrl+E", character(5), {delete_to_end, off}},
        {"Left", extended(key_code::left), {move_left, off}},
        {"Ctrl+]", character(29), {move_left, off}},
        {"Right", extended(key_code::right), {move_right, off}},
        {"Ctrl+backslash", character(28), {move_right, off}},
        {"Home", extended(key_code::home), {move_home, off}},
        {"Ctrl+K", character(11), {move_home, off}},
        {"End", extended(key_code::end), {move_end, off}},
        {"Ctrl+N", character(14), {move_end, off}},
        {"Ctrl+Left", extended(key_code::ctrl_left), {move_word_left, off}},
        {"Ctrl+B", character(2), {move_word_left, off}},
        {"Ctrl+Right", extended(key_code::ctrl_right), {move_word_right, off}},
        {"Ctrl+F", character(6), {move_word_right, off}},
        {"Ins", extended(key_code::insert), {toggle_insert, kept}},
        {"Ctrl+R", character(18), {toggle_insert, kept}},
        {"Ctrl+T", character(20), {toggle_legend, kept}},
        {"Ctrl+J", character(10), {leave_unchanged, off}},
        {"Ctrl+C", character(3), break_key},
        {"Ctrl+Break", KeyEvent::ctrl_break(), break_key},
        {"F11", extended(key_code::f11), nothing},
        {"F12", extended(key_code::f12), nothing},
        {"Up", extended(key_code::up), bell},
        {"Down", extended(key_code::down), bell},
        {"PgUp", extended(key_code::page_up), bell},
        {"PgDn", extended(key_code::page_down), bell},
        {"Ctrl+Home", extended(key_code::ctrl_home), bell},
        {"Ctrl+PgUp", extended(key_code::ctrl_page_up), bell},
        {"Ctrl+PgDn", extended(key_code::ctrl_page_down), bell},
        {"Ctrl+PrtSc", extended(key_code::ctrl_print_screen), bell},
        {"Shift+Tab", extended(key_code::shift_tab), bell},
        {"Ctrl+2", extended(key_code::ctrl_2), bell},
        {"Alt+minus", extended(key_code::alt_minus), bell},
        {"Alt+equals", extended(key_code::alt_equals), bell},
        {"a character the code page lacks", KeyEvent::foreign_character(), bell},
    };
    // With the 16 control codes in the literal rows, these 4 and the next 11 cover each code from
    // 1 to 31 exactly once. A code that moves to another binding must leave its old list, or two
    // rows will contradict each other.
    for (const std::uint8_t code : {7, 12, 30, 31}) rows.push_back({"bell character", character(code), bell});
    for (const std::uint8_t code : {1, 4, 15, 16, 17, 19, 22, 23, 24, 25, 26}) {
        rows.push_back({"entered control character", character(code), entered});
    }
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
    // end.
    for (int code = 32; code <= 255; ++code) {
        rows.push_back({"entered character", character(static_cast<std::uint8_t>(code)), entered});
    }
    // Each of these runs has ten consecutive codes, so an offset from its first key reaches the
    // rest: n = 3 gives F4, Shift+F4, Ctrl+F4 and Alt+F4. F11 and F12 lie outside the runs and
    // have rows of their own.
    for (int n = 0; n < 10; ++n) {
        const auto offset = static_cast<std::uint8_t>(n);
        rows.push_back({numbered("F", n + 1), extended(key_code::f1 + offset), nothing});
        rows.push_back({numbered("Shift+F", n + 1), extended(key_code::shift_f1 + offset), bell});
        rows.push_back({numbered("Ctrl+F", n + 1), extended(key_code::ctrl_f1 + offset), bell});
        rows.push_back({numbered("Alt+F", n + 1), extended(key_code::alt_f1 + offset), bell});
        rows.push_back({"Alt+digit", extended(key_code::alt_1 + offset), bell});
        rows.push_back({"Alt+Q row", extended(key_code::alt_q + offset), bell});
    }
    // The letter rows of the keyboard are shorter here: nine keys from A to L, seven from Z to M.
    for (int n = 0; n < 9; ++n) rows.push_back({"Alt+A row", extended(key_code::alt_a + n), bell});
    for (int n = 0; n < 7; ++n) rows.push_back({"Alt+Z row", extended(key_code::alt_z + n), bell});
    for (const std::uint8_t code : {key_code::shift_f11, key_code::shift_f12, key_code::ctrl_f11, key_code::ctrl_f12,
                                    key_code::alt_f11, key_code::alt_f12}) {
        rows.push_back({"modified F11 or F12", extended(code), bell});
    }
    return rows;
}

TEST(EditorKeys, EveryKeyLeadsToItsOperation) {
    for (const KeyRow& row : key_table()) {
        const EditorBinding binding = editor_binding(row.event);
        // The code is widened to int so that it prints as a number and not as a character.
        EXPECT_TRUE(binding == row.binding) << row.key << " (code " << int{row.event.code} << "): " << describe(binding)
                                            << ", expected " << describe(row.binding);
    }
}

TEST(EditorKeys, EveryOperationKeyHasAnOperationAndNoOtherKeyHasOne) {
    for (int kind = 0; kind < 2; ++kind) {
        for (int code = 0; code < 256; ++code) {
            const auto byte = static_cast<std::uint8_t>(code);
            const EditorBinding binding = editor_binding(kind == 0 ? character(byte) : extended(byte));
            // Comparing the two conditions with each other tests both directions at once: an
            // operation role with a null pointer fails, and so does a pointer under any other
            // role.
            EXPECT_EQ(binding.operation != nullptr, binding.role == KeyRole::operation)
                << (kind == 0 ? "character " : "extended key ") << code;
        }
    }
}

}  // namespace
}  // namespace calcola
