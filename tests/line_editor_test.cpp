/*
 * Drives the line editor with scripted keys and checks what it returns, how often it rings and
 * what the screen shows. Most tests go through edit(), which queues the keys, places the cursor,
 * runs one edit_line and copies the results out; the random test does the same by hand. All the
 * keys are queued before the editor starts, so a script must close with a key that ends the run:
 * Enter, or the key that answers the prompt after a break. The screen matters at two moments, the
 * wait before the final key and the return, because the cursor is hidden again once the editor
 * stops waiting.
 */
#include "console/line_editor.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "console/runtime.hpp"
#include "key_script.hpp"
#include "screen_text.hpp"
#include "scripted/scripted_host.hpp"

namespace calcola {
namespace {

using namespace test_support;

// The result of one run, held as copies, so that it outlives the host and the runtime, which are
// local to edit().
struct EditorRun {
    std::string entry;
    bool ended = false;   // the program ended instead of returning an entry
    std::string output;   // standard output: the bell, stream-mode text
    Screen at_last_wait;  // before the final key
    Screen after;         // when edit_line returned or the program ended
    // Counts BEL bytes in the recorded output, so each refusal that rings adds one, however the
    // output was split into writes.
    int bells() const { return static_cast<int>(std::count(output.begin(), output.end(), '\a')); }
};

// Runs edit_line with the cursor at (row, column), the keys typed one at a
// time (each its own burst, as at typing speed) and then the final keys.
EditorRun edit(const Keys& keys, const Keys& final_keys = enter, int column = 1, int row = 1, bool one_burst = false) {
    ScriptedHost host(true, true);
    if (one_burst) {
        // One call hands over all the keys as a single arrival, which is what makes the editor
        // gather characters into groups.
        host.type(keys);
    } else {
        // One call for each key keeps them apart, so each is handled before the next one arrives.
        for (const KeyEvent& key : keys) host.type({key});
    }
    // The final keys go in a call of their own even for a paste, so they are not part of its
    // burst.
    host.type(final_keys);
    Runtime runtime(host);
    // The entry starts wherever the cursor stands, so this has to come before edit_line. Mind the
    // order: edit() takes the column first and move_cursor the row first, so edit(..., 53, 24)
    // means row 24, column 53.
    runtime.console.screen().move_cursor(row, column);
    EditorRun run;
    try {
        run.entry = runtime.editor.edit_line({1, 2});
    } catch (const ProgramEnd&) {
        // Ending by exception is an expected result here. Catching it lets the output and the
        // screens still be collected below; the entry stays empty.
        run.ended = true;
    }
    run.output = host.output();
    // back() on an empty list is undefined, so a run that never waited keeps the default screen.
    if (!host.screens_at_waits().empty()) run.at_last_wait = host.screens_at_waits().back();
    run.after = runtime.console.screen();
    return run;
}

// The cursor index of an entry that starts at (1, 1).
int cursor_index(const Screen& screen) { return (screen.cursor_row() - 1) * screen_width + screen.cursor_column() - 1; }

// Each row is a separate run from (1, 1) with a new runtime, so insert mode never carries over to
// the next row. The tab rows follow one sum: blanks up to the next multiple of 8. Index 3 gives 5
// blanks and index 8 gives 8, while index 250 would need 6 and reach 256, past the limit of 255,
// so the tab is refused whole with one bell.
TEST(LineEditor, KeysOfTheEditor) {
    struct Case {
        const char* property;
        Keys keys;
        std::string entry;
        int cursor;  // index while the final Enter is awaited
        // Seen only through the cursor's shape: block for insert mode, underline for overwrite
        // mode.
        bool insert_mode;
        int bells;
    };
    // The longest entry allowed. With the cursor behind it at index 255, the screen position is
    // row 4, column 16: 3 * 80 + 16 - 1 = 255.
    const std::string full(255, 'a');
    // clang-format off
    const Case cases[] = {
        {"typed characters are entered", text("12a"), "12a", 3, false, 0},
        {"a 256th character rings and is refused", text(full + "b"), full, 255, false, 1},
        {"backspace removes the byte before the cursor", text("abc") + backspace, "ab", 2, false, 0},
        {"backspace at index 0 removes the byte under it", text("abc") + home + backspace, "bc", 0, false, 0},
        {"backspace on an empty entry does nothing", backspace, "", 0, false, 0},
        {"ctrl+h is backspace", text("ab") + character(8), "a", 1, false, 0},
        {"right at the end enters a blank", text("ab") + right, "ab ", 3, false, 0},
        {"right inside the entry moves", text("ab") + home + right, "ab", 1, false, 0},
        {"tab at index 3 enters 5 blanks", text("abc") + tab, "abc     ", 8, false, 0},
        {"tab at index 8 enters 8 blanks", text("abcdefgh") + tab, "abcdefgh        ", 16, false, 0},
        {"tab that does not fit enters nothing", text(std::string(250, 'x')) + tab, std::string(250, 'x'), 250, false, 1},
        {"tab overwrites in overwrite mode", text("abcdefgh") + home + tab, "        ", 8, false, 0},
        {"insert mode moves the rest right", text("ac") + left + ins + text("b"), "abc", 2, true, 0},
        {"overwrite mode replaces", text("ac") + left + text("b"), "ab", 2, false, 0},
        {"left switches insert mode off", text("ac") + ins + left, "ac", 1, false, 0},
        {"left at index 0 does nothing", left, "", 0, false, 0},
        {"ctrl+r toggles insert mode", text("ac") + left + character(18) + text("b"), "abc", 2, true, 0},
        {"enter takes the whole entry wherever the cursor is", text("12") + home, "12", 0, false, 0},
        {"esc clears the entry", text("abc") + esc, "", 0, false, 0},
        {"ctrl+u clears the entry", text("abc") + character(21), "", 0, false, 0},
        {"esc switches insert mode off", ins + text("a") + esc, "", 0, false, 0},
        {"home then ctrl+end clears the entry", text("abc") + home + ctrl_end, "", 0, false, 0},
        {"ctrl+e removes from the cursor to the end", text("abcd") + left + left + character(5), "ab", 2, false, 0},
        {"del removes the byte under the cursor", text("abc") + home + del, "bc", 0, false, 0},
        {"del at the end does nothing", text("abc") + del, "abc", 3, false, 0},
        {"ctrl+left: start of the previous word", text("ab cd") + ctrl_left, "ab cd", 3, false, 0},
        {"ctrl+left twice: index 0", text("ab cd") + ctrl_left + ctrl_left, "ab cd", 0, false, 0},
        {"ctrl+right: start of the next word", text("ab cd") + home + ctrl_right, "ab cd", 3, false, 0},
        {"ctrl+right twice: the end", text("ab cd") + home + ctrl_right + ctrl_right, "ab cd", 5, false, 0},
        {"ctrl+b and ctrl+f move by words too", text("x1,y2") + character(2) + character(2) + character(6), "x1,y2", 3, false, 0},
        {"home and end", text("abc") + home + end_key, "abc", 3, false, 0},
        {"ctrl+k and ctrl+n are home and end", text("abc") + character(11) + right + character(14) + character(11), "abc", 0, false, 0},
        {"ctrl+] and ctrl+backslash are left and right", text("abc") + character(29) + character(29) + character(28), "abc", 2, false, 0},
        {"up, down and page up ring and change nothing", text("ab") + up + down + page_up, "ab", 2, false, 3},
        {"shift+tab, ctrl+2 and alt+x ring", extended(key_code::shift_tab) + extended(key_code::ctrl_2) + extended(45), "", 0, false, 3},
        {"f1 and f12 do nothing and keep insert mode", text("ab") + ins + f1 + f12, "ab", 2, true, 0},
        {"ctrl+t keeps insert mode", ins + ctrl_t + ctrl_t, "", 0, true, 0},
        {"ctrl+j does nothing and switches insert mode off", text("a") + ins + character(10), "a", 1, false, 0},
        {"the control characters 7, 12, 30 and 31 ring", character(7) + character(12) + character(30) + character(31), "", 0, false, 4},
        {"the other control characters are entered", character(1) + character(4) + character(26), "\x01\x04\x1a", 3, false, 0},
        {"characters from 128 on are entered", character(0xF8) + character(0xFF), "\xF8\xFF", 2, false, 0},
        {"a character the code page lacks rings and keeps insert mode",
         text("ab") + ins + Keys{KeyEvent::foreign_character()}, "ab", 2, true, 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The default final key is a single Enter, so the last wait recorded is the one after all
        // the keys of the row have acted.
        const EditorRun run = edit(c.keys);
        EXPECT_EQ(run.entry, c.entry) << c.property;
        // Taken before Enter acts. The conversion to an index holds only because the run starts at
        // (1, 1) and does not scroll.
        EXPECT_EQ(cursor_index(run.at_last_wait), c.cursor) << c.property;
        EXPECT_EQ(run.at_last_wait.cursor_shape(), c.insert_mode ? CursorShape::block : CursorShape::underline)
            << c.property;
        EXPECT_EQ(run.bells(), c.bells) << c.property;
        EXPECT_EQ(run.after.cursor_shape(), CursorShape::hidden) << c.property << ": hidden when not waiting";
    }
}

// A random walk over 16 kinds of key, to reach combinations the table above does not list.
TEST(LineEditor, ScreenShowsTheEntryAfterEveryKey) {
    // Whatever the keys, the cells from the start of the entry hold the entry
    // and blanks after it, and the cursor stands on its cell.
    // clang-format off
    const Keys choices[] = {text("a"), text("7"), text(" "), text(","), backspace, tab, left, right, home,
                            end_key, ins, del, ctrl_left, ctrl_right, ctrl_end, esc};
    // clang-format on
    std::mt19937 random(2024);
    // The generator has a fixed seed and its raw output is reduced with %, not with a
    // distribution, so a failing round comes back the same on every platform.
    for (int round = 0; round < 40; ++round) {
        ScriptedHost host(true, true);
        Keys typed;
        for (int i = 0; i < 60; ++i) {
            const Keys& key = choices[random() % std::size(choices)];
            host.type(key);
            typed = typed + key;
        }
        host.type(enter);
        Runtime runtime(host);
        // Only ten cells are left on the row from column 71, so even short entries wrap. Index 9
        // falls on row 3, column 80, and index 10 on row 4, column 1. The start is high enough
        // that no entry, at most 255 bytes, reaches the bottom of the window and scrolls, which
        // would break the fixed offsets below.
        runtime.console.screen().move_cursor(3, 71);
        const std::string entry = runtime.editor.edit_line({1, 2});
        const Screen& screen = runtime.console.screen();
        // Goes on past the end of the entry, so characters left behind by a deletion, a clear or
        // an overwrite are found too.
        for (std::size_t i = 0; i < 200; ++i) {
            const int offset = 70 + static_cast<int>(i);
            // char may be signed while the cells are unsigned bytes; without the cast a byte from
            // 128 on would compare as negative.
            const std::uint8_t expected = i < entry.size() ? static_cast<std::uint8_t>(entry[i]) : blank;
            ASSERT_EQ(screen.cell(3 + offset / 80, offset % 80 + 1), expected) << "round " << round << " index " << i;
        }
    }
}

// The 100 characters fill columns 41 to 80 of row 1 and 60 cells of row 2, so Esc has to blank
// across the wrap and bring the cursor back to column 41 of the first row.
TEST(LineEditor, EscBlanksTheCellsTheEntryUsed) {
    const EditorRun run = edit(text(std::string(100, 'q')) + esc, enter, 41);
    EXPECT_EQ(row_text(run.after, 1), "");
    EXPECT_EQ(row_text(run.after, 2), "");
    EXPECT_EQ(run.after.cursor_row(), 1);
    EXPECT_EQ(run.after.column_counter(), 41);
}

// 28 of the 30 characters fill columns 53 to 80 and two go to row 2, which leaves the cursor in
// column 3. The first two Lefts reach column 1 and the third has to cross to the row above.
TEST(LineEditor, LeftFromColumn1GoesToColumn80OfTheRowAbove) {
    const EditorRun run = edit(text(std::string(30, 'x')) + left + left + left, enter, 53);
    EXPECT_EQ(run.at_last_wait.cursor_row(), 1);
    EXPECT_EQ(run.at_last_wait.cursor_column(), 80);
}

// From column 53, 28 characters end exactly in column 80. The cursor moves on at once instead of
// staying on the last cell until another character comes.
TEST(LineEditor, FullRowLeavesTheCursorInColumn1OfTheNextRow) {
    const EditorRun run = edit(text(std::string(28, 'x')), enter, 53);
    EXPECT_EQ(run.at_last_wait.cursor_row(), 2);
    EXPECT_EQ(run.at_last_wait.column_counter(), 1);
    EXPECT_EQ(run.after.cursor_row(), 2);
    EXPECT_EQ(run.after.column_counter(), 1) << "Enter leaves the cursor there";
}

// The 27 letters and the blank fill row 24 from column 53, so the window scrolls once and the
// entry now starts on row 23. Home and Ctrl+Right must work from that moved start: they lead to
// index 28, which is row 24, column 1, where the X is inserted.
TEST(LineEditor, EntryOnTheLastRowScrollsTheWindowAsItGrows) {
    const std::string typed = std::string(27, 'a') + " " + std::string(40, 'b');
    const EditorRun run = edit(text(typed) + home + ctrl_right + ins + text("X"), enter, 53, 24);
    EXPECT_EQ(run.entry, std::string(27, 'a') + " X" + std::string(40, 'b'));
    EXPECT_EQ(row_text(run.after, 23), std::string(52, ' ') + std::string(27, 'a'));
    EXPECT_EQ(row_text(run.after, 24), std::string("X").append(40, 'b'));
    EXPECT_EQ(run.after.window_scrolls(), 1u);
}

// Row 25 lies below the window in which entries scroll. The cursor is expected in column 12, two
// typed characters after column 10, so drawing the legend must put it back.
TEST(LineEditor, LegendOnRow25) {
    EditorRun run = edit(text("ab") + ctrl_t, enter, 10, 5);
    EXPECT_EQ(row_text(run.at_last_wait, 25),
              "1       2       3       4       5       6       7       8       9       10");
    EXPECT_EQ(run.at_last_wait.cursor_row(), 5);
    EXPECT_EQ(run.at_last_wait.cursor_column(), 12) << "the cursor is not moved";
    // A second Ctrl+T blanks the row again, and neither press leaves anything in the entry.
    run = edit(text("ab") + ctrl_t + ctrl_t, enter, 10, 5);
    EXPECT_EQ(row_text(run.at_last_wait, 25), "");
    EXPECT_EQ(run.entry, "ab");
}

// From row 24, column 1, the 80th and the 160th character each complete a row and scroll the
// window, which makes two scrolls and leaves 40 characters on the last row.
TEST(LineEditor, LegendStaysWhileTheWindowScrolls) {
    const EditorRun run = edit(ctrl_t + text(std::string(200, 'z')), enter, 1, 24);
    EXPECT_EQ(row_text(run.after, 25).substr(0, 2), "1 ");
    EXPECT_EQ(run.after.window_scrolls(), 2u);
}

// Home puts the cursor on index 0 before the break, so the message would overwrite the 12 if it
// were printed at the cursor. It has to go to the end of the entry first.
TEST(LineEditor, BreakKeyEndsTheProgramRightAfterTheTypedText) {
    for (const Keys& break_key : {ctrl_c, Keys{KeyEvent::ctrl_break()}}) {
        // The break key is among the typed keys here; the final k only answers the prompt that
        // follows.
        const EditorRun run = edit(text("12") + home + break_key, text("k"), 1, 1);
        EXPECT_TRUE(run.ended);
        EXPECT_EQ(row_text(run.after, 1), "12*Break*");
        EXPECT_EQ(row_text(run.after, 2), "Hit any key to return to system");
        EXPECT_EQ(run.after.cursor_row(), 3);
    }
}

TEST(LineEditor, PastedCharactersAreGatheredAndRefusedByGroups) {
    // 300 characters arriving at once are entered 16 at a time: a group
    // that would pass 255 bytes is refused whole, with one bell per group;
    // the 12 left over when no key follows still fit.
    const EditorRun run = edit(text(std::string(300, 'p')), enter, 1, 1, true);
    // Fifteen groups make 240 bytes. Each of the next three would make 256 and is refused, and the
    // last 12 bring the entry to 252.
    EXPECT_EQ(run.entry, std::string(252, 'p'));
    EXPECT_EQ(run.bells(), 3) << "groups 16 to 18";
}

// The gathered abc must be entered before Left acts, so that X replaces the c. A Left that acted
// first would do nothing at index 0, and X would land after the c.
TEST(LineEditor, GatheredCharactersGoInBeforeTheNextKeyActs) {
    const EditorRun run = edit(text("abc") + left + text("X"), enter, 1, 1, true);
    EXPECT_EQ(run.entry, "abX");
}

TEST(LineEditor, ALargePasteIsEnteredAndTheRestRefused) {
    const EditorRun run = edit(text(std::string(100'000, 'v')), enter, 1, 1, true);
    EXPECT_EQ(run.entry.size(), 240u);
    // 100000 is a multiple of 16, so no shorter group is left over to fit behind the 240 bytes as
    // in the test with 300. The other 6235 groups ring once each.
    EXPECT_EQ(run.bells(), (100'000 - 240) / 16);
}

}  // namespace
}  // namespace calcola
