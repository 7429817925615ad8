/*
 * Checks the renderer in two ways: by exact strings where the sequences themselves matter, and by
 * feeding its output to a small model of a terminal whose rows, cursor and history are then
 * compared with the Screen. A test writes into a Screen, renders it, and feeds the bytes to a
 * grid. The renderer remembers what it has sent and sends only differences, so a grid that follows
 * several renders must get every output once and in order. Most tests set the terminal's size
 * first; without it the renderer works for an unknown height.
 */
#include "terminal/terminal_renderer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "posix/terminal/terminal_display.hpp"
#include "posix/terminfo/glyph_encoding.hpp"
#include "terminal_entries.hpp"

namespace calcola {
namespace {

// A terminal of a given size as far as the renderer drives it: CUP, erase,
// scroll region, index (a line feed, or ESC D) at its bottom, one cell per
// character, autowrap off; other sequences change no cell. Rows that scroll
// off the top of a region that is the whole terminal go to its history, as a
// terminal's scrollback keeps them.
class TerminalGrid {
  public:
    // The region starts as the whole terminal. erase_from also creates the rows, as cells_ is
    // empty until then.
    TerminalGrid(int columns, int rows) : columns_(columns), rows_(rows), bottom_(rows) { erase_from(1); }

    // Nothing of a sequence is kept between calls, so each call must get whole sequences. Control
    // bytes without a branch here, such as the shift-in of tmux's sgr0, are passed over.
    void feed(std::string_view bytes) {
        for (std::size_t at = 0; at < bytes.size(); ++at) {
            const auto byte = static_cast<unsigned char>(bytes[at]);
            if (byte == 0x1b && at + 1 < bytes.size() && bytes[at + 1] == '[') {
                std::size_t end = at + 2;
                while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
                // Leaves out the ESC, the bracket and the final byte: \x1b[3;10H arrives as "3;10"
                // and 'H'.
                act(std::string(bytes.substr(at + 2, end - at - 2)), bytes[end]);
                // On the final byte, which the loop's own step then passes.
                at = end;
            } else if (byte == 0x1b && at + 1 < bytes.size() && bytes[at + 1] == 'D') {
                index();
                ++at;
            } else if (byte == 0x1b && at + 1 < bytes.size() && bytes[at + 1] == '(') {
                at += 2;  // a character set chosen: no cell changes
            } else if (byte == '\n') {
                // A line feed keeps the column; only a carriage return goes back to column 1.
                index();
            } else if (byte == '\r') {
                column_ = 1;
            } else if (byte >= 0x20 && (byte & 0xC0) != 0x80) {  // one cell for each character
                // One '#' stands for any character beyond ASCII, so that a string's index stays
                // the column. Its lead byte draws it and its continuation bytes (10xxxxxx) are
                // skipped: the three bytes E2 98 BA fill one cell.
                cells_[row_ - 1][column_ - 1] = byte < 0x80 ? static_cast<char>(byte) : '#';
                // With autowrap off the cursor stays in the last column, and further characters
                // overwrite that cell.
                column_ = std::min(column_ + 1, columns_);
            }
        }
    }
    std::string row(int row) const { return trimmed(cells_[row - 1]); }
    int cursor_row() const { return row_; }
    const std::vector<std::string>& history() const { return history_; }
    // Every row that holds text, the history's first, in order.
    std::vector<std::string> all_text() const {
        std::vector<std::string> rows;
        for (const std::string& line : history_) rows.push_back(trimmed(line));
        for (int r = 1; r <= rows_; ++r) rows.push_back(row(r));
        // Blank rows are dropped, so a comparison proves the order and completeness of the text
        // but not the gaps between rows.
        std::erase(rows, "");
        return rows;
    }

  private:
    // For a blank line find_last_not_of gives npos, and npos + 1 is 0: the result is empty.
    static std::string trimmed(const std::string& line) { return line.substr(0, line.find_last_not_of(' ') + 1); }
    // A row past the last one is allowed and erases nothing, as when an erase starts on the bottom
    // row.
    void erase_from(int row) {
        cells_.resize(static_cast<std::size_t>(rows_));
        for (int r = row; r <= rows_; ++r) cells_[r - 1].assign(static_cast<std::size_t>(columns_), ' ');
    }
    // Only the region's bottom row scrolls. Elsewhere the cursor moves down and stops at the
    // terminal's last row, so a line feed below the region scrolls nothing.
    void index() {
        if (row_ != bottom_) {
            row_ = std::min(row_ + 1, rows_);
            return;
        }
        // Must come before the erase, while the row that leaves is still the first.
        if (top_ == 1 && bottom_ == rows_) history_.push_back(cells_[0]);
        cells_.erase(cells_.begin() + top_ - 1);
        // The erase has moved the rows below up by one, and this puts them back. With the region 1
        // to 24 of 25 rows, the legend goes from index 24 to 23, and the blank row inserted at 23
        // pushes it to 24 again.
        cells_.insert(cells_.begin() + bottom_ - 1, std::string(static_cast<std::size_t>(columns_), ' '));
    }
    void act(const std::string& parameters, char final_byte) {
        const std::size_t separator = parameters.find(';');
        // std::stoi would throw on a private sequence such as ?25, so those count as 0. It stops
        // at the semicolon, so "3;10" gives 3.
        const int first = parameters.empty() || parameters[0] == '?' ? 0 : std::stoi(parameters);
        const int second = separator == std::string::npos ? 0 : std::stoi(parameters.substr(separator + 1));
        if (final_byte == 'H') {
            // A missing or zero coordinate means 1, and one beyond the edge is held at the edge:
            // row 25 on a terminal of 20 rows is row 20.
            row_ = std::clamp(first == 0 ? 1 : first, 1, rows_);
            column_ = std::clamp(second == 0 ? 1 : second, 1, columns_);
        } else if (final_byte == 'J') {
            if (parameters == "2") {
                erase_from(1);
            } else {
                // From the cursor to the end of its row, keeping the row's length: at column 5 of
                // 80, 76 blanks replace 76 cells. The rows below follow.
                cells_[row_ - 1].replace(column_ - 1, std::string::npos, columns_ - column_ + 1, ' ');
                erase_from(row_ + 1);
            }
        } else if (final_byte == 'r' && (parameters.empty() || parameters[0] != '?')) {
            top_ = parameters.empty() ? 1 : first;
            bottom_ = parameters.empty() ? rows_ : std::min(second, rows_);
            // Setting the region homes the cursor, which is why a hand-back has to place the
            // cursor after the region's reset.
            row_ = column_ = 1;
        }
    }

    int columns_, rows_;
    // The scroll region, counted from 1, both rows included.
    int top_ = 1, bottom_;
    int row_ = 1, column_ = 1;
    std::vector<std::string> cells_;
    // Rows as they scrolled off, the oldest first, with their trailing blanks.
    std::vector<std::string> history_;
};

// A fresh renderer and a blank screen for each test. The terminal's size stays unknown until a
// test sets it.
struct Renderer : ::testing::Test {
    TerminalRenderer renderer{utf8_glyph_table(), TerminalModes(plain_capabilities("xterm-256color"), true),
                              narrow_terminal_notice()};
    Screen screen;

    std::string render() {
        std::string bytes;
        renderer.render(screen, bytes);
        // Every render through the fixture is also held to the limit that the last test examines
        // on its own.
        EXPECT_LE(bytes.size(), renderer.largest_output());
        return bytes;
    }
    void write(std::string_view text) {
        for (const char c : text) screen.put(static_cast<std::uint8_t>(c));
    }
    // Leaves the cursor behind the text of the last row. After rows 1 to 24 it is on row 24, so
    // the next newline scrolls the window.
    void number_rows(int first, int last) {
        for (int row = first; row <= last; ++row) {
            screen.move_cursor(row, 1);
            write("row " + std::to_string(row));
        }
    }
    // One cell with text on row 25 is enough for the legend to count as on. The cursor stays where
    // it was.
    void show_legend() { screen.set_cell(25, 1, '1'); }
    // Whether the grid's rows 1 .. rows hold the screen's rows from `top` on.
    bool shows(const TerminalGrid& grid, int top, int rows, int from_terminal_row = 1) const {
        for (int row = 0; row < rows; ++row) {
            std::string wanted(screen.row_cells(top + row).begin(), screen.row_cells(top + row).end());
            // The grid's rows come trimmed, so the screen's are trimmed alike. The cells are
            // compared as bytes, which suits the ASCII text of these tests.
            wanted = wanted.substr(0, wanted.find_last_not_of(' ') + 1);
            if (grid.row(from_terminal_row + row) != wanted) return false;
        }
        return true;
    }
};

TEST_F(Renderer, FirstRenderClearsTheTerminalAndSetsTheWindow) {
    const std::string bytes = render();
    EXPECT_NE(bytes.find("\x1b[1;24r"), std::string::npos) << "rows 1 to 24 scroll on a terminal of unknown height";
    EXPECT_NE(bytes.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(render(), "") << "nothing changed, nothing sent";
}

TEST_F(Renderer, SendsOnlyTheCellsThatChanged) {
    // The first render clears and draws everything; after it, only the differences are left to
    // compare.
    render();
    screen.move_cursor(3, 10);
    write("abc");
    EXPECT_EQ(render(), "\x1b[3;10Habc");
    screen.set_cell(3, 11, 'X');
    // The terminal's cursor ends on column 12 while the model's is on 13, and nothing corrects it:
    // a hidden cursor is not placed.
    EXPECT_EQ(render(), "\x1b[3;11HX");
}

TEST_F(Renderer, EveryCellIsAGlyphNeverAControlByte) {
    render();
    // Fills rows 1 to 4: byte 255 goes to row 1 + 3 and column 1 + 15.
    for (int byte = 0; byte < 256; ++byte)
        screen.set_cell(1 + byte / 80, 1 + byte % 80, static_cast<std::uint8_t>(byte));
    const std::string bytes = render();
    std::string without_placements;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\x1b') {
            // Ends on the H, which the loop's step then passes, so an escape byte is allowed only
            // as part of a placement.
            i = bytes.find('H', i);  // only cursor placements are sent here
            continue;
        }
        without_placements += bytes[i];
    }
    // The comparison is unsigned because the bytes of UTF-8 glyphs are 0x80 and above, and would
    // be negative where char is signed.
    for (const char c : without_placements)
        EXPECT_GE(static_cast<unsigned char>(c), 0x20) << "a control byte reached the terminal";
    EXPECT_NE(without_placements.find("\xE2\x98\xBA"), std::string::npos) << "the byte 1 drawn as its glyph";
    EXPECT_NE(without_placements.find("\xC2\xB0"), std::string::npos) << "0xF8 drawn as the degree sign";
}

TEST_F(Renderer, ScrollsWithTheTerminalInsteadOfRedrawing) {
    // All rows differ, so any of them redrawn instead of scrolled would show up in the exact
    // string below.
    number_rows(1, 24);
    show_legend();
    render();
    screen.newline();  // cursor on row 24: the window scrolls once
    screen.move_cursor(24, 1);
    write("new");
    const std::string bytes = render();
    EXPECT_EQ(bytes, "\x1b[24;1H\n\x1b[24;1Hnew") << "one line feed at the bottom of the region, then the new row";
}

// The cursor shown, then shaped: some terminals' cnorm also sets the shape.
TEST_F(Renderer, CursorShapeFollowsTheModel) {
    render();
    screen.move_cursor(5, 7);
    screen.set_cursor_shape(CursorShape::underline);
    // Placed before it is shown, so that it does not appear at its old position.
    EXPECT_EQ(render(), "\x1b[5;7H\x1b[?25h\x1b[3 q");
    screen.set_cursor_shape(CursorShape::block);
    // Already shown and in place, so only the shape is sent.
    EXPECT_EQ(render(), "\x1b[1 q");
    screen.set_cursor_shape(CursorShape::hidden);
    EXPECT_EQ(render(), "\x1b[?25l");
}

TEST_F(Renderer, TheSameSizeAgainChangesNothing) {
    renderer.set_terminal_size(80, 25);
    write("hello");
    render();
    renderer.set_terminal_size(80, 25);  // a SIGWINCH without a change
    EXPECT_EQ(render(), "");
    renderer.set_terminal_size(100, 25);
    EXPECT_NE(render().find("\x1b[2J"), std::string::npos) << "a new size: drawn afresh";
}

TEST_F(Renderer, TerminalTakenAgainIsRedrawnWhole) {
    write("hello");
    render();
    std::string taken;
    // Also makes the renderer forget what it has drawn; otherwise the unchanged text would not be
    // sent again.
    renderer.start(taken);  // taken again, as after a stop
    const std::string bytes = render();
    EXPECT_NE(bytes.find("\x1b[2J"), std::string::npos);
    EXPECT_NE(bytes.find("hello"), std::string::npos);
}

// Every sequence is the terminal's own; where its entry has no Ss, the
// cursor's shape is never sent, nor reset.
TEST(RendererSequences, TheTerminalsOwnSequences) {
    TerminalRenderer tmux(utf8_glyph_table(),
                          TerminalModes(terminal_capabilities("tmux-256color", test_support::tmux_entry), true),
                          narrow_terminal_notice());
    Screen screen;
    screen.move_cursor(4, 3);
    screen.set_cursor_shape(CursorShape::underline);
    // The whole life of the terminal goes into one string, so that both its start and its end can
    // be checked.
    std::string bytes;
    tmux.start(bytes);
    tmux.set_terminal_size(80, 25);
    tmux.render(screen, bytes);
    tmux.append_restore(screen, bytes);
    EXPECT_TRUE(bytes.starts_with("\x1b[m\x0f")) << "its sgr0";
    EXPECT_NE(bytes.find("\x1b[H\x1b[J"), std::string::npos) << "its clear";
    EXPECT_NE(bytes.find("\x1b[34h\x1b[?25h\x1b[3 q"), std::string::npos) << "its cnorm, then the underline";
    EXPECT_TRUE(bytes.ends_with("\x1b[4;3H\x1b[2 q\x1b[34h\x1b[?25h")) << "its Se last but the cursor shown";

    TerminalRenderer screen_terminal(utf8_glyph_table(),
                                     TerminalModes(terminal_capabilities("screen", test_support::screen_entry), true),
                                     narrow_terminal_notice());
    bytes.clear();
    screen_terminal.start(bytes);
    screen_terminal.render(screen, bytes);
    // A change of shape between two renders is what would make a renderer with an Ss send one.
    screen.set_cursor_shape(CursorShape::block);
    screen_terminal.render(screen, bytes);
    screen_terminal.append_restore(screen, bytes);
    screen_terminal.append_emergency_restore(screen, bytes);
    // Every cursor shape sequence of DECSCUSR ends in " q", and the screen is blank, so no text
    // can hold it.
    EXPECT_EQ(bytes.find(" q"), std::string::npos) << "no shape, no reset of it";
}

// --- Terminals of any height --------------------------------------------

TEST_F(Renderer, TwentyFourRowsShowRows1To24WhileRow25IsBlank) {
    TerminalGrid grid(80, 24);
    renderer.set_terminal_size(80, 24);
    number_rows(1, 24);
    grid.feed(render());
    EXPECT_TRUE(shows(grid, 1, 24));
    screen.newline();  // the window scrolls with the cursor on row 24
    write("after the scroll");
    grid.feed(render());
    EXPECT_TRUE(shows(grid, 1, 24));
    EXPECT_EQ(grid.row(24), "after the scroll");
}

TEST_F(Renderer, TwentyFourRowsShowRows2To25WhileTheLegendIsOn) {
    TerminalGrid grid(80, 24);
    renderer.set_terminal_size(80, 24);
    number_rows(1, 24);
    grid.feed(render());
    // 25 rows now hold text on a terminal of 24. The cursor is hidden on row 24, so row 1 is the
    // one given up.
    show_legend();
    grid.feed(render());
    EXPECT_TRUE(shows(grid, 2, 24)) << "the legend on the terminal's last row";
    // The cursor is still on row 24, so each newline scrolls rows 1 to 24 of the screen while row
    // 25 stays.
    for (int i = 0; i < 3; ++i) {  // scrolled by the terminal, the legend left alone
        screen.newline();
        write("scrolled " + std::to_string(i));
        grid.feed(render());
        EXPECT_TRUE(shows(grid, 2, 24)) << "after scroll " << i;
    }
    screen.blank_row(25);
    grid.feed(render());
    EXPECT_TRUE(shows(grid, 1, 24)) << "the legend off: rows 1 to 24 again";
}

// The cursor's row is always in view, and the legend with it.
TEST_F(Renderer, VisibleCursorOnRow1StaysInViewWithTheLegend) {
    TerminalGrid grid(80, 24);
    renderer.set_terminal_size(80, 24);
    number_rows(1, 24);
    show_legend();
    // With the cursor on row 1 and the legend on the last row, 23 rows are left between them: row
    // 24 of the screen is the one not shown.
    screen.move_cursor(1, 5);
    screen.set_cursor_shape(CursorShape::underline);
    grid.feed(render());
    EXPECT_TRUE(shows(grid, 1, 23));
    EXPECT_EQ(grid.row(24), "1");
    EXPECT_EQ(grid.cursor_row(), 1);
}

TEST_F(Renderer, TwentyFiveRowsOrMoreShowTheWholeScreen) {
    // Wider and taller than the screen: the columns and rows beyond it stay blank.
    TerminalGrid grid(100, 30);
    renderer.set_terminal_size(100, 30);
    number_rows(1, 24);
    show_legend();
    grid.feed(render());
    EXPECT_TRUE(shows(grid, 1, 25));
    EXPECT_EQ(grid.row(26), "");
}

// A shorter terminal shows the window that holds the cursor's row and, of
// the rows that hold text, all where they fit (the lowest such window), else
// the newest.
TEST(RendererWindow, AnyHeightShowsTheCursorsRowAndTheNewestRows) {
    struct Case {
        const char* situation;
        std::vector<int> text_rows;
        int cursor_row;
        bool legend;
        int terminal_rows;
        int top;  // the screen row on the terminal's first row
    };
    // The rows with text, 2 and 4, span three rows. On two rows only 3 and 4 fit, so the top is 3.
    const std::vector<int> prompt = {2, 4};
    std::vector<int> full;
    for (int row = 1; row <= 24; ++row) full.push_back(row);
    // With 24 full rows on 20, rows 5 to 24 show and the top is 5; the legend takes one row, so
    // the top becomes 6. On 5 rows the newest are 20 to 24, which hold a cursor on row 22. A
    // cursor on row 3 lies above them, so the window moves up only until that row is its first.
    const Case cases[] = {
        {"the prompt, everything fits: the blank row 1 left out", prompt, 4, false, 23, 2},
        {"the prompt at 20 rows", prompt, 4, false, 20, 2},
        {"the prompt at 2 rows: the newest two", prompt, 4, false, 2, 3},
        {"the prompt at 1 row: the cursor's", prompt, 4, false, 1, 4},
        {"the prompt at 23 rows, the legend on", prompt, 4, true, 23, 2},
        {"a full window: its newest rows", full, 24, false, 23, 2},
        {"a full window at 20 rows", full, 24, false, 20, 5},
        {"a full window at 20 rows with the legend", full, 24, true, 20, 6},
        {"a full window, the cursor on row 3: the cursor's row first", full, 3, false, 5, 3},
        {"a full window, the cursor on row 22", full, 22, false, 5, 20},
    };
    for (const Case& c : cases) {
        Screen screen;
        for (const int row : c.text_rows) {
            screen.move_cursor(row, 1);
            for (const char ch : "row " + std::to_string(row)) screen.put(static_cast<std::uint8_t>(ch));
        }
        if (c.legend) screen.set_cell(25, 1, 'L');
        // After the text, since writing moves the cursor.
        screen.move_cursor(c.cursor_row, 1);
        TerminalRenderer renderer(utf8_glyph_table(), TerminalModes(plain_capabilities("xterm"), true),
                                  narrow_terminal_notice());
        renderer.set_terminal_size(80, c.terminal_rows);
        std::string bytes;
        renderer.render(screen, bytes);
        TerminalGrid grid(80, c.terminal_rows);
        grid.feed(bytes);
        // A terminal of one row is expected to show the cursor's row rather than the legend.
        const bool legend_row = c.legend && c.terminal_rows >= 2;
        const int window_rows_shown = c.terminal_rows - (legend_row ? 1 : 0);
        for (int row = 1; row <= window_rows_shown; ++row) {
            const int screen_row = c.top + row - 1;
            // Rows of the window without text must come out blank: for the prompt with top 2, the
            // terminal's row 2 is the screen's empty row 3.
            const bool has_text = std::find(c.text_rows.begin(), c.text_rows.end(), screen_row) != c.text_rows.end();
            EXPECT_EQ(grid.row(row), has_text ? "row " + std::to_string(screen_row) : "")
                << c.situation << ", terminal row " << row;
        }
        if (legend_row) {
            EXPECT_EQ(grid.row(c.terminal_rows), "L") << c.situation;
        }
    }
}

// The text window written row by row, as the console writes it: before the
// cursor leaves a row, the screen is drawn if a row would otherwise leave the
// terminal unseen. Every row written is then in the scrollback or on the
// terminal, in order, whatever the terminal's height.
TEST(RendererScrollback, EveryRowThatScrollsAwayIsInTheScrollback) {
    // As high as the screen, higher, just without row 25, lower than the text window, and down to
    // a single row.
    for (const int rows : {25, 30, 24, 23, 20, 3, 1}) {
        TerminalRenderer renderer(utf8_glyph_table(), TerminalModes(plain_capabilities("xterm"), true),
                                  narrow_terminal_notice());
        renderer.set_terminal_size(80, rows);
        TerminalGrid grid(80, rows);
        Screen screen;
        // Each render is fed at once, so the grid holds what the renderer believes is on the
        // terminal.
        const auto render = [&] {
            std::string bytes;
            renderer.render(screen, bytes);
            grid.feed(bytes);
        };
        render();
        std::vector<std::string> written;
        for (int line = 1; line <= 300; ++line) {
            // Some rows wrap: 100 characters make two rows.
            const std::string text = (line % 7 == 0 ? std::string(92, 'w') : "") + "line " + std::to_string(line);
            for (const char c : text) {
                // On a full row the next character wraps and may scroll the window, so the
                // question comes before it is put, not after.
                if (screen.column_counter() == row_full && renderer.would_lose_rows(screen)) render();
                screen.put(static_cast<std::uint8_t>(c));
            }
            written.push_back(text.substr(0, 80));
            if (text.size() > 80) written.push_back(text.substr(80));
            if (renderer.would_lose_rows(screen)) render();
            screen.newline();
            if (line % 41 == 0) render();  // a wait for a key now and then
        }
        render();
        // Equality also rules out rows that reach the scrollback twice. No written row is blank,
        // so dropping blank rows hides no loss.
        EXPECT_EQ(grid.all_text(), written) << "at 80 x " << rows;
    }
}

TEST(RendererScrollback, WhileTheLegendIsOnTheWindowScrollsAsARegion) {
    TerminalRenderer renderer(utf8_glyph_table(), TerminalModes(plain_capabilities("xterm"), true),
                              narrow_terminal_notice());
    renderer.set_terminal_size(80, 25);
    TerminalGrid grid(80, 25);
    Screen screen;
    // The legend holds the last row, so the region is not the whole terminal and the grid keeps no
    // history.
    screen.set_cell(25, 1, 'L');
    for (int line = 1; line <= 60; ++line) {
        for (const char c : "line " + std::to_string(line)) screen.put(static_cast<std::uint8_t>(c));
        EXPECT_FALSE(renderer.would_lose_rows(screen)) << "nothing reaches the scrollback from a region";
        screen.newline();
        std::string bytes;
        renderer.render(screen, bytes);
        grid.feed(bytes);
    }
    EXPECT_TRUE(grid.history().empty());
    EXPECT_EQ(grid.row(25), "L");
    EXPECT_EQ(grid.row(23), "line 60");
}

// --- Narrower than 80 columns ------------------------------------------

std::vector<std::string> lines_of(const NoticeLines& notice) {
    std::vector<std::string> lines;
    // Copied into strings, as the notice passed in may be a temporary that is gone when the lines
    // are compared.
    for (std::size_t i = 0; i < notice.size(); ++i) lines.emplace_back(notice[i]);
    return lines;
}

TEST(TooNarrowNotice, FitsEveryWindowAndSaysAsMuchAsFits) {
    for (int columns = 1; columns <= 80; ++columns) {
        for (int rows = 1; rows <= 30; ++rows) {
            // Leaves out the 7 sizes that have room for the text window, so 2393 of the 2400 are
            // tried. Lower terminals of 80 columns are still asked for.
            if (columns == 80 && rows >= 24) continue;
            const std::vector<std::string> lines = lines_of(too_narrow_notice(narrow_terminal_notice(), columns, rows));
            ASSERT_FALSE(lines.empty()) << columns << " x " << rows;
            ASSERT_LE(lines.size(), static_cast<std::size_t>(rows)) << columns << " x " << rows;
            for (const std::string& line : lines) {
                ASSERT_FALSE(line.empty()) << columns << " x " << rows;
                // Bytes are counted as columns, which holds for ASCII text.
                ASSERT_LE(line.size(), static_cast<std::size_t>(columns)) << columns << " x " << rows << ": " << line;
            }
        }
    }
    struct Case {
        int columns, rows;
        std::vector<std::string> lines;
    };
    // The first sentence is exactly 25 characters, so it stays on one line at 25 columns and
    // breaks at 20. When rows run short, the line with the size goes first and the comma before it
    // becomes a full stop. Then come the shorter wordings: 19 characters, 10 and 7. A word longer
    // than the row is split, and a single cell gets only the mark.
    const Case cases[] = {
        {79, 23, {"Terminale troppo stretto:", "servono 80 colonne,", "ora 79 x 23."}},
        {20, 5, {"Terminale troppo", "stretto:", "servono 80 colonne,", "ora 20 x 5."}},
        {25, 2, {"Terminale troppo stretto:", "servono 80 colonne."}},
        {19, 1, {"servono 80 colonne."}},
        {16, 1, {"80 colonne"}},
        {7, 1, {"80 col."}},
        {2, 3, {"80", "co", "l"}},
        {1, 5, {"8", "0", "c", "o", "l"}},
        {1, 1, {"!"}},
        {9, 40, {"Terminale", "troppo", "stretto:", "servono", "80", "colonne,", "ora 9 x", "40."}},
        {70, 65535, {"Terminale troppo stretto:", "servono 80 colonne,", "ora 70 x 65535."}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lines_of(too_narrow_notice(narrow_terminal_notice(), c.columns, c.rows)), c.lines)
            << c.columns << " x " << c.rows;
    }
}

TEST_F(Renderer, TooNarrowShowsTheNoticeOnceAndTheScreenWhenGrown) {
    renderer.set_terminal_size(20, 5);
    write("hello");
    TerminalGrid grid(20, 5);
    grid.feed(render());
    EXPECT_EQ(grid.row(1), "Terminale troppo");
    EXPECT_EQ(grid.row(4), "ora 20 x 5.");
    EXPECT_EQ(render(), "") << "the notice is not sent again";
    // Not fed to the grid, which still has 20 columns.
    renderer.set_terminal_size(80, 5);
    EXPECT_NE(render().find("hello"), std::string::npos) << "80 columns are enough, at any height";
}

TEST_F(Renderer, HandedBackTooNarrowTheScreenIsLeftAsText) {
    screen.move_cursor(2, 1);
    write("first line");
    screen.move_cursor(4, 1);
    write("*Break*");
    screen.newline();
    write("Hit any key ");
    renderer.set_terminal_size(20, 5);
    render();
    std::string bytes;
    renderer.append_restore(screen, bytes);
    // The clear is 4 bytes long, so the text starts right behind it.
    const std::size_t text_start = bytes.find("\x1b[2J") + 4;
    const std::size_t text_end = bytes.find("\x1b[0 q");
    // The first line break is the blank row 1. Rows above the cursor's lose their trailing blanks,
    // while the cursor's row keeps the one behind "key", where the cursor stands.
    EXPECT_EQ(bytes.substr(text_start, text_end - text_start), "\r\nfirst line\r\n\r\n*Break*\r\nHit any key ")
        << "rows down to the cursor's, which is kept up to the cursor";
    EXPECT_NE(bytes.find("\x1b[?7h"), std::string::npos) << "autowrap on first, so the terminal wraps the rows";
    EXPECT_LT(bytes.find("\x1b[?7h"), text_start);
    std::string emergency;
    renderer.append_emergency_restore(screen, emergency);
    EXPECT_EQ(emergency, bytes + "\r\n") << "a fatal signal leaves the same text, the cursor on a fresh row";
}

TEST_F(Renderer, EmergencyRestoreLeavesTheCursorUnderTheShownRows) {
    // The row is the smaller of the terminal's height and 25: 40 rows still give row 25, as the
    // screen ends there.
    const std::pair<int, std::string> cases[] = {
        {20, "\x1b[20;1H"}, {24, "\x1b[24;1H"}, {25, "\x1b[25;1H"}, {40, "\x1b[25;1H"}};
    for (const auto& [rows, bottom] : cases) {
        renderer.set_terminal_size(80, rows);
        std::string bytes;
        // Nothing has been rendered: a fatal signal may come before the first render, and the
        // restore must still work.
        renderer.append_emergency_restore(screen, bytes);
        EXPECT_NE(bytes.find(bottom), std::string::npos) << rows;
        EXPECT_TRUE(bytes.ends_with("\r\n")) << rows;
    }
}

// The legend is the program's: whichever way the terminal is handed back,
// at any height, it is taken off its row, the rows of text stay, and what
// the shell writes next starts behind the last output, or, after a fatal
// signal or a stop, on the legend's row, blank now.
TEST(RendererHandBack, TheLegendIsTakenDown) {
    const std::string legend = "1       2       3       4       5       6       7       8       9       10";
    Screen screen;
    for (const char c : std::string_view("1234567")) screen.put(static_cast<std::uint8_t>(c));
    // Writes the whole row: the legend's 74 characters, then blanks in columns 75 to 80. The
    // cursor stays behind the 7 on row 1.
    for (int column = 1; column <= screen_width; ++column) {
        const auto cell = column <= static_cast<int>(legend.size()) ? legend[column - 1] : ' ';
        screen.set_cell(screen_rows, column, static_cast<std::uint8_t>(cell));
    }
    // 0 stands for a height that is not known; the grid then gets 25 rows.
    for (const int rows : {25, 24, 40, 0}) {
        for (const bool emergency : {false, true}) {
            TerminalRenderer renderer(utf8_glyph_table(), TerminalModes(plain_capabilities("xterm"), true),
                                      narrow_terminal_notice());
            renderer.set_terminal_size(80, rows);
            TerminalGrid grid(80, rows > 0 ? rows : 25);
            std::string bytes;
            renderer.render(screen, bytes);
            grid.feed(bytes);
            // The terminal's last row where it is lower than the screen, as with 24 rows,
            // otherwise row 25.
            const int legend_row = rows > 0 && rows < screen_rows ? rows : screen_rows;
            // Makes sure that the legend was up; without it, finding none after the hand-back
            // would prove nothing.
            ASSERT_EQ(grid.row(legend_row), legend) << rows;
            bytes.clear();
            if (emergency) {
                renderer.append_emergency_restore(screen, bytes);
            } else {
                renderer.append_restore(screen, bytes);
            }
            EXPECT_LE(bytes.size(), renderer.largest_output());
            grid.feed(bytes);
            // Stands for the shell's prompt, written wherever the hand-back left the cursor.
            grid.feed("$ ");
            const std::string how = std::to_string(rows) + (emergency ? " rows, emergency" : " rows");
            const std::vector<std::string> text = grid.all_text();
            EXPECT_EQ(std::count(text.begin(), text.end(), legend), 0) << how;
            // That the text is still on row 1 also shows that the emergency's final line feed
            // scrolled nothing away.
            EXPECT_EQ(grid.row(1), emergency ? "1234567" : "1234567$") << how;
            EXPECT_EQ(grid.row(legend_row), emergency ? "$" : "") << how;
        }
    }
}

// No call appends more than largest_output(), which the host reserves at the
// start: here the widest glyphs in every cell, with the legend, at several
// sizes, scrolled, too narrow, and handed back.
TEST(RendererOutput, NoCallAppendsMoreThanLargestOutput) {
    for (const EntryStrings& entry : {test_support::xterm_entry, test_support::tmux_entry}) {
        TerminalRenderer renderer(utf8_glyph_table(), TerminalModes(terminal_capabilities("xterm", entry), true),
                                  narrow_terminal_notice());
        const std::size_t largest = renderer.largest_output();
        Screen screen;
        // The full block takes three bytes in UTF-8, so the 2000 cells alone come to 6000 bytes.
        for (int row = 1; row <= screen_rows; ++row) {
            for (int column = 1; column <= screen_width; ++column) screen.set_cell(row, column, 0xDB);  // █
        }
        screen.move_cursor(24, 80);
        screen.set_cursor_shape(CursorShape::block);
        for (const auto& [columns, rows] : {std::pair{80, 25}, {80, 1000}, {80, 2}, {0, 0}, {1, 1}, {79, 5000}}) {
            std::string bytes;
            // Makes the first render at each size a full redraw rather than a set of differences.
            renderer.start(bytes);
            EXPECT_LE(bytes.size(), largest);
            renderer.set_terminal_size(columns, rows);
            // The first pass draws everything; the next two follow a scroll, and the second also
            // meets a legend that has gone.
            for (int i = 0; i < 3; ++i) {
                bytes.clear();
                renderer.render(screen, bytes);
                EXPECT_LE(bytes.size(), largest) << columns << " x " << rows;
                screen.scroll_window();
                screen.blank_row(screen_rows);
            }
            // Text in column 80 keeps a row from being shortened when the screen is handed back as
            // text, so these rows reach their full width.
            for (int row = 1; row <= window_rows; ++row) screen.set_cell(row, 80, 0xDB);
            bytes.clear();
            renderer.append_restore(screen, bytes);
            EXPECT_LE(bytes.size(), largest) << columns << " x " << rows;
            bytes.clear();
            renderer.append_emergency_restore(screen, bytes);
            EXPECT_LE(bytes.size(), largest) << columns << " x " << rows;
            bytes.clear();
            // Called directly, so that the notice is measured for every size, including those wide
            // enough for the screen.
            renderer.append_notice(columns, rows, bytes);
            EXPECT_LE(bytes.size(), largest) << columns << " x " << rows;
        }
    }
}

}  // namespace
}  // namespace calcola
