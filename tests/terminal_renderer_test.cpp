#include "terminal/terminal_renderer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "posix/glyph_encoding.hpp"

namespace calcola {
namespace {

struct Renderer : ::testing::Test {
    TerminalRenderer renderer{utf8_glyph_table(), TerminalModes("xterm-256color", true)};
    Screen screen;

    std::string render() {
        std::string bytes;
        renderer.render(screen, bytes);
        return bytes;
    }
    void write(std::string_view text) {
        for (const char c : text) screen.put(static_cast<std::uint8_t>(c));
    }
};

TEST_F(Renderer, FirstRenderClearsTheTerminalAndSetsTheWindow) {
    const std::string bytes = render();
    EXPECT_NE(bytes.find("\x1b[1;24r"), std::string::npos) << "rows 1 to 24 scroll";
    EXPECT_NE(bytes.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(render(), "") << "nothing changed, nothing sent";
}

TEST_F(Renderer, SendsOnlyTheCellsThatChanged) {
    render();
    screen.move_cursor(3, 10);
    write("abc");
    EXPECT_EQ(render(), "\x1b[3;10Habc");
    screen.set_cell(3, 11, 'X');
    EXPECT_EQ(render(), "\x1b[3;11HX");
}

TEST_F(Renderer, EveryCellIsAGlyphNeverAControlByte) {
    render();
    for (int byte = 0; byte < 256; ++byte)
        screen.set_cell(1 + byte / 80, 1 + byte % 80, static_cast<std::uint8_t>(byte));
    const std::string bytes = render();
    std::string without_placements;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\x1b') {
            i = bytes.find('H', i);  // only cursor placements are sent here
            continue;
        }
        without_placements += bytes[i];
    }
    for (const char c : without_placements)
        EXPECT_GE(static_cast<unsigned char>(c), 0x20) << "a control byte reached the terminal";
    EXPECT_NE(without_placements.find("\xE2\x98\xBA"), std::string::npos) << "the byte 1 drawn as its glyph";
    EXPECT_NE(without_placements.find("\xC2\xB0"), std::string::npos) << "0xF8 drawn as the degree sign";
}

TEST_F(Renderer, ScrollsWithTheTerminalInsteadOfRedrawing) {
    for (int row = 1; row <= 24; ++row) {
        screen.move_cursor(row, 1);
        write("row " + std::to_string(row));
    }
    screen.set_cell(25, 1, 'L');
    render();
    screen.newline();  // cursor on row 24: the window scrolls once
    screen.move_cursor(24, 1);
    write("new");
    const std::string bytes = render();
    EXPECT_EQ(bytes, "\x1b[24;1H\n\x1b[24;1Hnew") << "one line feed at the bottom of the region, then the new row";
}

TEST_F(Renderer, CursorShapeFollowsTheModel) {
    render();
    screen.move_cursor(5, 7);
    screen.set_cursor_shape(CursorShape::underline);
    EXPECT_EQ(render(), "\x1b[5;7H\x1b[3 q\x1b[?25h");
    screen.set_cursor_shape(CursorShape::block);
    EXPECT_EQ(render(), "\x1b[1 q");
    screen.set_cursor_shape(CursorShape::hidden);
    EXPECT_EQ(render(), "\x1b[?25l");
}

TEST_F(Renderer, LinuxConsoleShapesItsCursorInEighthsOfTheCell) {
    const CursorShapeSequences linux_console = cursor_shape_sequences("linux");
    EXPECT_EQ(linux_console.underline, "\x1b[?2c");
    EXPECT_EQ(linux_console.block, "\x1b[?4c");
}

TEST_F(Renderer, TerminalTakenAgainIsRedrawnWhole) {
    write("hello");
    render();
    renderer.start_sequence();  // taken again, as after a stop
    const std::string bytes = render();
    EXPECT_NE(bytes.find("\x1b[2J"), std::string::npos);
    EXPECT_NE(bytes.find("hello"), std::string::npos);
}

// A terminal of a given size as far as the renderer drives it: CUP, erase,
// scroll region, line feeds at its bottom, one cell per ASCII byte, autowrap
// off; other sequences change no cell.
class TerminalGrid {
  public:
    TerminalGrid(int columns, int rows) : columns_(columns), rows_(rows), bottom_(rows) { erase(); }

    void feed(std::string_view bytes) {
        for (std::size_t at = 0; at < bytes.size(); ++at) {
            const char byte = bytes[at];
            if (byte == '\x1b') {
                std::size_t end = at + 2;
                while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
                act(std::string(bytes.substr(at + 2, end - at - 2)), bytes[end]);
                at = end;
            } else if (byte == '\n') {
                if (row_ == bottom_) {
                    cells_.erase(cells_.begin() + top_ - 1);
                    cells_.insert(cells_.begin() + bottom_ - 1, std::string(columns_, ' '));
                } else {
                    row_ = std::min(row_ + 1, rows_);
                }
            } else if (byte == '\r') {
                column_ = 1;
            } else {
                cells_[row_ - 1][column_ - 1] = byte;
                column_ = std::min(column_ + 1, columns_);
            }
        }
    }
    std::string row(int row) const { return cells_[row - 1].substr(0, cells_[row - 1].find_last_not_of(' ') + 1); }
    int cursor_row() const { return row_; }

  private:
    void erase() { cells_.assign(rows_, std::string(columns_, ' ')); }
    void act(const std::string& parameters, char final_byte) {
        const std::size_t separator = parameters.find(';');
        const int first = parameters.empty() || parameters[0] == '?' ? 0 : std::stoi(parameters);
        const int second = separator == std::string::npos ? 0 : std::stoi(parameters.substr(separator + 1));
        if (final_byte == 'H') {
            row_ = std::clamp(first == 0 ? 1 : first, 1, rows_);
            column_ = std::clamp(second == 0 ? 1 : second, 1, columns_);
        } else if (final_byte == 'J') {
            erase();
        } else if (final_byte == 'r' && (parameters.empty() || parameters[0] != '?')) {
            top_ = parameters.empty() ? 1 : first;
            bottom_ = parameters.empty() ? rows_ : std::min(second, rows_);
            row_ = column_ = 1;
        }
    }

    int columns_, rows_;
    int top_ = 1, bottom_;
    int row_ = 1, column_ = 1;
    std::vector<std::string> cells_;
};

struct SmallTerminal : Renderer {
    void number_rows(int first, int last) {
        for (int row = first; row <= last; ++row) {
            screen.move_cursor(row, 1);
            write("row " + std::to_string(row));
        }
    }
    void show_legend() { screen.set_cell(25, 1, '1'); }
    // Whether the grid's rows 1 .. rows hold the screen's rows from `top` on.
    static bool shows(const TerminalGrid& grid, const Screen& screen, int top, int rows) {
        for (int row = 1; row <= rows; ++row) {
            std::string wanted(screen.row_cells(top + row - 1).begin(), screen.row_cells(top + row - 1).end());
            wanted = wanted.substr(0, wanted.find_last_not_of(' ') + 1);
            if (grid.row(row) != wanted) return false;
        }
        return true;
    }
};

TEST_F(SmallTerminal, TwentyFourRowsShowRows1To24WhileRow25IsBlank) {
    TerminalGrid grid(80, 24);
    renderer.set_terminal_size(80, 24);
    number_rows(1, 24);
    grid.feed(render());
    EXPECT_TRUE(shows(grid, screen, 1, 24));
    screen.newline();  // the window scrolls with the cursor on row 24
    write("after the scroll");
    grid.feed(render());
    EXPECT_TRUE(shows(grid, screen, 1, 24));
    EXPECT_EQ(grid.row(24), "after the scroll");
}

TEST_F(SmallTerminal, TwentyFourRowsShowRows2To25WhileTheLegendIsOn) {
    TerminalGrid grid(80, 24);
    renderer.set_terminal_size(80, 24);
    number_rows(1, 24);
    grid.feed(render());
    show_legend();
    grid.feed(render());
    EXPECT_TRUE(shows(grid, screen, 2, 24)) << "the legend on the terminal's last row";
    for (int i = 0; i < 3; ++i) {  // scrolled by the terminal, the legend left alone
        screen.newline();
        write("scrolled " + std::to_string(i));
        grid.feed(render());
        EXPECT_TRUE(shows(grid, screen, 2, 24)) << "after scroll " << i;
    }
    screen.blank_row(25);
    grid.feed(render());
    EXPECT_TRUE(shows(grid, screen, 1, 24)) << "the legend off: rows 1 to 24 again";
}

TEST_F(SmallTerminal, VisibleCursorOnRow1StaysInView) {
    TerminalGrid grid(80, 24);
    renderer.set_terminal_size(80, 24);
    number_rows(1, 24);
    show_legend();
    screen.move_cursor(1, 5);
    screen.set_cursor_shape(CursorShape::underline);
    grid.feed(render());
    EXPECT_TRUE(shows(grid, screen, 1, 24));
    EXPECT_EQ(grid.cursor_row(), 1);
}

TEST_F(SmallTerminal, TwentyFiveRowsOrMoreShowTheWholeScreen) {
    TerminalGrid grid(100, 30);
    renderer.set_terminal_size(100, 30);
    number_rows(1, 24);
    show_legend();
    grid.feed(render());
    EXPECT_TRUE(shows(grid, screen, 1, 25));
    EXPECT_EQ(grid.row(26), "");
}

TEST(TooSmallNotice, FitsEveryWindowAndSaysAsMuchAsFits) {
    for (int columns = 1; columns <= 80; ++columns) {
        for (int rows = 1; rows <= 30; ++rows) {
            if (columns == 80 && rows >= 24) continue;
            const std::vector<std::string> lines = too_small_notice(columns, rows);
            ASSERT_FALSE(lines.empty()) << columns << " x " << rows;
            ASSERT_LE(lines.size(), static_cast<std::size_t>(rows)) << columns << " x " << rows;
            for (const std::string& line : lines) {
                ASSERT_FALSE(line.empty()) << columns << " x " << rows;
                ASSERT_LE(line.size(), static_cast<std::size_t>(columns)) << columns << " x " << rows << ": " << line;
            }
        }
    }
    struct Case {
        int columns, rows;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {80, 23, {"Terminale troppo piccolo:", "servono 80 x 24,", "ora 80 x 23."}},
        {20, 5, {"Terminale troppo", "piccolo:", "servono 80 x 24,", "ora 20 x 5."}},
        {25, 2, {"Terminale troppo piccolo:", "servono 80 x 24."}},
        {16, 1, {"servono 80 x 24."}},
        {7, 1, {"80 x 24"}},
        {2, 3, {"80", "x", "24"}},
        {1, 5, {"8", "0", "x", "2", "4"}},
        {1, 1, {"!"}},
    };
    for (const Case& c : cases) EXPECT_EQ(too_small_notice(c.columns, c.rows), c.lines) << c.columns << " x " << c.rows;
}

TEST_F(SmallTerminal, TooSmallShowsTheNoticeOnceAndTheScreenWhenGrown) {
    renderer.set_terminal_size(20, 5);
    write("hello");
    TerminalGrid grid(20, 5);
    grid.feed(render());
    EXPECT_EQ(grid.row(1), "Terminale troppo");
    EXPECT_EQ(grid.row(4), "ora 20 x 5.");
    EXPECT_EQ(render(), "") << "the notice is not sent again";
    renderer.set_terminal_size(80, 25);
    EXPECT_NE(render().find("hello"), std::string::npos);
}

TEST_F(SmallTerminal, HandedBackTooSmallTheScreenIsLeftAsText) {
    screen.move_cursor(2, 1);
    write("first line");
    screen.move_cursor(4, 1);
    write("*Break*");
    screen.newline();
    write("Hit any key ");
    renderer.set_terminal_size(20, 5);
    render();
    const std::string bytes = renderer.restore_sequence(screen);
    const std::size_t text_start = bytes.find("\x1b[2J") + 4;
    const std::size_t text_end = bytes.find("\x1b[0 q");
    EXPECT_EQ(bytes.substr(text_start, text_end - text_start), "\r\nfirst line\r\n\r\n*Break*\r\nHit any key ")
        << "rows down to the cursor's, which is kept up to the cursor";
    EXPECT_NE(bytes.find("\x1b[?7h"), std::string::npos) << "autowrap on first, so the terminal wraps the rows";
    EXPECT_LT(bytes.find("\x1b[?7h"), text_start);
    EXPECT_EQ(renderer.emergency_restore_sequence(screen), bytes + "\r\n")
        << "a fatal signal leaves the same text, the cursor on a fresh row";
}

TEST_F(SmallTerminal, EmergencyRestoreLeavesTheCursorUnderTheShownRows) {
    for (const int rows : {24, 25, 40}) {
        renderer.set_terminal_size(80, rows);
        const std::string bytes = renderer.emergency_restore_sequence(screen);
        const std::string bottom = cursor_to(rows == 24 ? 24 : 25, 1);
        EXPECT_NE(bytes.find(bottom), std::string::npos) << rows;
        EXPECT_TRUE(bytes.ends_with("\r\n")) << rows;
    }
}

}  // namespace
}  // namespace calcola
