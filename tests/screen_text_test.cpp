/*
 * Checks the UTF-8 text that write_screen_text makes of a Screen: its division into rows and
 * glyphs, and its size in a string reserved beforehand. Glyphs take one to three bytes, so widths
 * are counted in code points and capacity in bytes.
 */
#include "web/screen_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace calcola {
namespace {

// The rows of the text, split at its line feeds.
std::vector<std::string> lines_of(const std::string& text) {
    // Starting with one empty line makes n feeds give n + 1 lines, so a feed after the last row
    // would show up as a 26th line.
    std::vector<std::string> lines(1);
    for (const char c : text) {
        if (c == '\n') {
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    return lines;
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx): the degree sign, C2 B0,
// counts once.
std::size_t code_points(const std::string& utf8) {
    std::size_t count = 0;
    for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

TEST(ScreenText, TwentyFiveRowsOfEightyGlyphs) {
    Screen screen;
    screen.set_cell(1, 1, 'N');
    screen.set_cell(1, 2, 0xF8);    // the degree sign
    screen.set_cell(25, 80, 0xDB);  // a full block in the last cell
    screen.set_cell(12, 40, 0);     // the byte 0 shows blank
    std::string text;
    write_screen_text(screen, text);
    const std::vector<std::string> lines = lines_of(text);
    ASSERT_EQ(lines.size(), 25u) << "a line feed between rows, none after the last";
    for (const std::string& line : lines) EXPECT_EQ(code_points(line), 80u);
    EXPECT_EQ(lines[0], "N\u00b0" + std::string(78, ' '));
    EXPECT_EQ(lines[11], std::string(80, ' '));
    EXPECT_EQ(lines[24], std::string(79, ' ') + "\u2588");
}

TEST(ScreenText, TheWidestScreenFitsTheRoomReserved) {
    Screen screen;
    for (int row = 1; row <= screen_rows; ++row)
        for (int column = 1; column <= screen_width; ++column) screen.set_cell(row, column, 0x01);  // ☺, 3 bytes
    std::string text;
    text.reserve(screen_text_capacity);
    // Taken after the reserve, so that a reallocation during the write shows as a changed address.
    const char* room = text.data();
    write_screen_text(screen, text);
    EXPECT_EQ(text.size(), screen_text_capacity);
    EXPECT_EQ(text.data(), room) << "no new storage";
    write_screen_text(Screen{}, text);
    EXPECT_EQ(text.size(), 25u * 80u + 24u) << "the text is replaced, not added to";
}

}  // namespace
}  // namespace calcola
