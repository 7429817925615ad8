#include "host/terminal_renderer.hpp"

#include <gtest/gtest.h>

#include <string>

#include "host/glyph_encoding.hpp"

namespace calcola {
namespace {

struct Renderer : ::testing::Test {
    TerminalRenderer renderer{utf8_glyph_table(), cursor_shape_sequences("xterm-256color")};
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
    for (int byte = 0; byte < 256; ++byte) screen.set_cell(1 + byte / 80, 1 + byte % 80, static_cast<std::uint8_t>(byte));
    const std::string bytes = render();
    std::string without_placements;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\x1b') {
            i = bytes.find('H', i);  // only cursor placements are sent here
            continue;
        }
        without_placements += bytes[i];
    }
    for (const char c : without_placements) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << "a control byte reached the terminal";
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

TEST_F(Renderer, InvalidatedTerminalIsRedrawnWhole) {
    write("hello");
    render();
    renderer.invalidate();
    const std::string bytes = render();
    EXPECT_NE(bytes.find("\x1b[2J"), std::string::npos);
    EXPECT_NE(bytes.find("hello"), std::string::npos);
}

}  // namespace
}  // namespace calcola
