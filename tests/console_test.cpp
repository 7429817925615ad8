/*
 * Checks how a Console lays out text in its two modes, with a scripted host in place of a real
 * one. In screen mode the tests read back cells, rows and the cursor, and cover the delayed wrap,
 * the rule that moves an item which does not fit, and scrolling. In stream mode they read the
 * bytes the host received and the column the console counts. The last test runs both modes and
 * holds print_items to the result of printing each item and its blank separately.
 */
#include "console/console.hpp"

#include <gtest/gtest.h>

#include <string>

#include "screen_text.hpp"
#include "scripted/scripted_host.hpp"

namespace calcola {
namespace {

using test_support::row_text;

// The host is declared before the console that is built on it, and members are constructed in that
// order. `screen` refers to the console's own screen, so it shows each change without being
// fetched again.
struct ScreenConsole : ::testing::Test {
    ScriptedHost host{true, true};
    Console console{host, OutputMode::screen};
    const Screen& screen = console.screen();

    // From column 1 this leaves the column counter at characters + 1, so 80 gives a full row with
    // the cursor still on it.
    void fill_row_to(int characters) { console.print_text(std::string(characters, 'x'), LineEnd::continue_line); }
    // Gives the column counter, not the cursor's column: only the counter tells a full row (81)
    // from a cursor standing on column 80.
    std::pair<int, int> cursor() const { return {screen.cursor_row(), screen.column_counter()}; }
};

TEST_F(ScreenConsole, FullRowWrapsOnlyWhenTheNextCharacterArrives) {
    console.print_text(std::string(80, 'a'), LineEnd::continue_line);
    // The row is full but nothing has wrapped yet. The 'b' then wraps first, takes column 1 of row
    // 2 and leaves the counter at 2.
    EXPECT_EQ(cursor(), std::make_pair(1, 81));
    EXPECT_EQ(screen.cursor_column(), 80);
    console.put_char('b');
    EXPECT_EQ(screen.cell(2, 1), 'b');
    EXPECT_EQ(cursor(), std::make_pair(2, 2));
}

TEST_F(ScreenConsole, LongTextsAndLineEnds) {
    struct Case {
        const char* property;
        int length;
        std::pair<int, int> cursor_after;
        int characters_on_second_row;
    };
    // With 84 characters, 80 fill row 1 and 4 go to row 2, so the line end moves to row 3. With
    // 80, the pending wrap and the line end together make a single move, to row 2.
    const Case cases[] = {
        {"80 characters fill one row, no empty row after", 80, {2, 1}, 0},
        {"84 characters put 4 on the next row", 84, {3, 1}, 4},
        {"79 characters leave column 80 blank", 79, {2, 1}, 0},
    };
    for (const Case& c : cases) {
        console.clear_screen();
        console.print_text(std::string(c.length, 'a'), LineEnd::end_line);
        EXPECT_EQ(cursor(), c.cursor_after) << c.property;
        EXPECT_EQ(row_text(screen, 2).size(), static_cast<std::size_t>(c.characters_on_second_row)) << c.property;
    }
}

TEST_F(ScreenConsole, FitRuleMovesWhatDoesNotFitInTheRestOfTheRow) {
    struct Case {
        const char* property;
        int already_on_row;
        std::string item;  // printed as text; "#" means print_number(100)
        std::pair<int, int> item_start;
    };
    // An item stays when the characters on the row plus its own come to at most 80: 73 + 7 = 80
    // stays, 74 + 7 = 81 moves. The number 100 counts as five characters, so it stays after 75 and
    // moves after 76.
    const Case cases[] = {
        {"7 characters after 73 fill the row", 73, "abcdefg", {1, 74}},
        {"7 characters after 74 go to the next row", 74, "abcdefg", {2, 1}},
        {"the numeric item of 100 after 75 fills the row", 75, "#", {1, 76}},
        {"the numeric item of 100 after 76 goes to the next row", 76, "#", {2, 1}},
        {"an item longer than a row starts at column 1 of an empty row", 0, std::string(90, 'z'), {1, 1}},
        {"an item longer than a row moves off a row that holds something", 1, std::string(90, 'z'), {2, 1}},
    };
    for (const Case& c : cases) {
        console.clear_screen();
        fill_row_to(c.already_on_row);
        if (c.item == "#") {
            console.print_number(100, LineEnd::continue_line);
            // The first digit stands one cell after the item's start, as the cell before it
            // belongs to the number too.
            EXPECT_EQ(screen.cell(c.item_start.first, c.item_start.second + 1), '1') << c.property;
        } else {
            console.print_text(c.item, LineEnd::continue_line);
            EXPECT_EQ(screen.cell(c.item_start.first, c.item_start.second), c.item[0]) << c.property;
        }
        // Leaves out the 90 characters begun on an empty row: they also start on row 1, but run on
        // to row 2 and end with the counter at 11.
        const bool fills_the_row = c.item_start.first == 1 && c.already_on_row > 0;
        if (fills_the_row) {
            EXPECT_EQ(screen.column_counter(), row_full) << c.property;
        }
    }
}

TEST_F(ScreenConsole, EmptyTextNeverMovesByTheFitRule) {
    fill_row_to(80);
    console.print_text("", LineEnd::continue_line);
    EXPECT_EQ(cursor(), std::make_pair(1, 81));
    // The line end acts on the full row left above, where the empty text has neither wrapped nor
    // moved the cursor.
    console.print_text("", LineEnd::end_line);
    EXPECT_EQ(cursor(), std::make_pair(2, 1)) << "a full row ended moves down exactly once";
}

TEST_F(ScreenConsole, PrintSpacesCountsModuloTheRowWidth) {
    struct Case {
        int count;
        int blanks;
    };
    // Whole rows of blanks drop out: 80 prints none, 81 prints 1 and 85 prints 5. A negative count
    // prints none.
    const Case cases[] = {{-1, 0}, {0, 0}, {80, 0}, {81, 1}, {85, 5}, {3, 3}};
    for (const Case& c : cases) {
        console.clear_screen();
        console.print_spaces(c.count);
        EXPECT_EQ(screen.column_counter(), 1 + c.blanks) << c.count;
    }
    console.clear_screen();
    fill_row_to(80);
    console.print_spaces(1);
    EXPECT_EQ(cursor(), std::make_pair(2, 2)) << "a blank after a full row lands in column 1 of the next";
}

TEST_F(ScreenConsole, GroupsFollowingEachOtherWrapWithTheirBlank) {
    // After 17 characters each text and its blank take 8 columns, so the texts start at 18, 26 and
    // so on; the 8th starts at 74 and ends in 80. Its blank wraps to column 1 of row 2, which puts
    // the next ten texts at 2, 10, up to 74, the last of them again ending in column 80.
    fill_row_to(17);
    for (int i = 0; i < 18; ++i) {
        console.print_text("ggggggg", LineEnd::continue_line);
        console.print_spaces(1);
    }
    EXPECT_EQ(row_text(screen, 1).size(), 80u) << "the 8th text ends in column 80";
    EXPECT_EQ(screen.cell(2, 1), ' ') << "the next row starts with the blank of the last text";
    for (int column = 2; column <= 74; column += 8) EXPECT_EQ(screen.cell(2, column), 'g') << column;
    EXPECT_EQ(screen.cell(2, 80), 'g');
}

TEST_F(ScreenConsole, NewlineOnRow24ScrollsTheWindowAndKeepsRow25) {
    console.clear_screen();
    // Row 25 lies outside the scrolling window, so the mark is set directly in its cell; it must
    // still be there after the scroll.
    console.screen().set_cell(25, 1, 'L');
    // Row 24 is left without a line end, so the newline below causes the only scroll; ending that
    // row here would already scroll once.
    for (int row = 1; row <= 24; ++row)
        // (appended: g++ 12 for s390x warns of "..." + std::string&& here, wrongly)
        console.print_text(std::string("row").append(std::to_string(row)),
                           row < 24 ? LineEnd::end_line : LineEnd::continue_line);
    console.newline();
    EXPECT_EQ(row_text(screen, 1), "row2");
    EXPECT_EQ(row_text(screen, 23), "row24");
    EXPECT_EQ(row_text(screen, 24), "");
    EXPECT_EQ(row_text(screen, 25), "L");
    EXPECT_EQ(cursor(), std::make_pair(24, 1));
    EXPECT_EQ(screen.window_scrolls(), 1u);
}

TEST_F(ScreenConsole, ClearScreenBlanksAllRowsAndHomesTheCursor) {
    // The last cell of the last row shows that clearing reaches beyond the window, to row 25 and
    // column 80.
    console.screen().set_cell(25, 80, 'x');
    fill_row_to(30);
    console.clear_screen();
    for (int row = 1; row <= screen_rows; ++row) EXPECT_EQ(row_text(screen, row), "") << row;
    EXPECT_EQ(cursor(), std::make_pair(1, 1));
}

struct StreamConsole : ::testing::Test {
    ScriptedHost host{false, false};
    Console console{host, OutputMode::stream};
};

TEST_F(StreamConsole, LinesEndInCarriageReturnAndLineFeedAndNeverWrap) {
    console.print_text("abc", LineEnd::end_line);
    EXPECT_EQ(host.output(), "abc\r\n");
    console.print_text(std::string(84, 'x'), LineEnd::end_line);
    // The host's output accumulates, so the first line is expected again in front of the second.
    EXPECT_EQ(host.output(), "abc\r\n" + std::string(84, 'x') + "\r\n");
    EXPECT_EQ(console.stream_column(), 1);
}

TEST_F(StreamConsole, PastColumn80EveryItemStartsANewLine) {
    console.print_text(std::string(79, 'x'), LineEnd::continue_line);
    // The blanks run past column 80 without a break: 79 + 3 characters leave the column at 83. It
    // is the next item that ends the line first.
    console.print_spaces(3);
    EXPECT_EQ(console.stream_column(), 83);
    console.print_text("", LineEnd::continue_line);
    EXPECT_EQ(host.output(), std::string(79, 'x') + "   \r\n") << "even an empty text";
}

TEST_F(StreamConsole, ClearScreenWritesNothing) {
    console.print_text("ab", LineEnd::continue_line);
    console.clear_screen();
    EXPECT_EQ(host.output(), "ab");
    // The column stays at 3, just after "ab", since clearing has written nothing to the stream.
    EXPECT_EQ(console.stream_column(), 3);
}

// A run of items prints what each item and its blank print one by one, in
// either mode, from any column, past column 80 included.
TEST(ConsoleItems, ARunPrintsWhatItsItemsPrintOneByOne) {
    for (const OutputMode mode : {OutputMode::stream, OutputMode::screen}) {
        // The columns and lengths meet at the edge of the row: 7 characters after 73, or 8 after
        // 72, just fill it, while 8 after 73 do not fit. On the screen, 85 characters have already
        // wrapped to row 2.
        for (const int column : {0, 1, 17, 72, 73, 79, 80, 85}) {
            for (const std::size_t length : {1u, 7u, 8u, 79u, 80u}) {
                const bool stream = mode == OutputMode::stream;
                // Each console has its own host, so that the two outputs can be compared.
                ScriptedHost run_host{!stream, !stream}, one_host{!stream, !stream};
                Console run{run_host, mode}, one_by_one{one_host, mode};
                std::string items;
                // Each item repeats a letter of its own, so an item that is lost or out of order
                // shows. At length 80 on the screen, the blank after a full row keeps the next
                // item off that row, so the 25 items need more rows than the screen has and
                // scrolling is compared too.
                for (int i = 0; i < 25; ++i) items += std::string(length, static_cast<char>('a' + i));
                for (Console* console : {&run, &one_by_one})
                    console->print_text(std::string(column, '.'), LineEnd::continue_line);
                run.print_items(items, length);
                for (std::size_t at = 0; at < items.size(); at += length) {
                    one_by_one.print_text(items.substr(at, length), LineEnd::continue_line);
                    one_by_one.print_spaces(1);
                }
                const std::string where = (stream ? "stream" : "screen") + std::string(", column ") +
                                          std::to_string(column) + ", length " + std::to_string(length);
                EXPECT_EQ(run_host.output(), one_host.output()) << where;
                EXPECT_EQ(run.stream_column(), one_by_one.stream_column()) << where;
                for (int row = 1; row <= screen_rows; ++row) {
                    EXPECT_EQ(row_text(run.screen(), row), row_text(one_by_one.screen(), row))
                        << where << ", row " << row;
                }
            }
        }
    }
}

}  // namespace
}  // namespace calcola
