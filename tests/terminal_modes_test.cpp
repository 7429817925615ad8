#include "terminal/terminal_modes.hpp"

#include <gtest/gtest.h>

#include <string>

#include "console/screen.hpp"
#include "posix/glyph_encoding.hpp"
#include "terminal/terminal_renderer.hpp"

namespace calcola {
namespace {

bool contains(const std::string& bytes, const std::string& part) { return bytes.find(part) != std::string::npos; }

TEST(TerminalModes, EveryModeTakenIsGivenBackAndOnlyWhileItIsInEffect) {
    for (const bool keyboard : {false, true}) {
        const TerminalModes modes("xterm", keyboard);
        const std::string taken = modes.taking();
        const std::string given_back = modes.giving_back(ModeGroup::screen) + modes.giving_back(ModeGroup::cursor);
        for (const TerminalModeRow& row : terminal_mode_rows) {
            const bool in_effect = keyboard || !row.keyboard_only;
            if (!row.set.empty()) {
                EXPECT_EQ(contains(taken, std::string(row.set)), in_effect) << row.why;
            }
            EXPECT_EQ(contains(given_back, modes.reset(row.mode)), in_effect) << row.why;
        }
    }
}

TEST(TerminalModes, TakenInTableOrderGivenBackInReverse) {
    const TerminalModes modes("xterm", true);
    EXPECT_EQ(modes.taking(), "\x1b[0m\x1b[?25l\x1b[?7l\x1b[?1036s\x1b[?1036h");
    EXPECT_EQ(modes.giving_back(ModeGroup::screen), "\x1b[?1036l\x1b[?1036r\x1b[r\x1b[?7h\x1b[0m");
    EXPECT_EQ(modes.giving_back(ModeGroup::cursor), "\x1b[0 q\x1b[?25h");
}

TEST(TerminalModes, TheLinuxConsoleGetsItsOwnCursorDefault) {
    EXPECT_EQ(TerminalModes("linux", true).reset(TerminalMode::cursor_shape), "\x1b[?0c");
    EXPECT_EQ(TerminalModes("xterm-256color", true).reset(TerminalMode::cursor_shape), "\x1b[0 q");
}

// The renderer's hand-backs are the table's: the screen's modes undone, the
// cursor placed, the cursor's modes undone, whichever way the program ends.
TEST(TerminalModes, TheRenderersHandBacksAreBuiltFromTheTable) {
    const TerminalModes modes("xterm", true);
    TerminalRenderer renderer(utf8_glyph_table(), modes);
    Screen screen;
    std::string drawn;
    renderer.render(screen, drawn);
    const std::string screen_group = modes.giving_back(ModeGroup::screen);
    const std::string cursor_group = modes.giving_back(ModeGroup::cursor);
    const std::string normal = renderer.restore_sequence(screen);
    EXPECT_TRUE(normal.starts_with(screen_group)) << "the scroll region's reset homes the cursor: it comes first";
    EXPECT_TRUE(normal.ends_with(cursor_group));
    const std::string emergency = renderer.emergency_restore_sequence(screen);
    EXPECT_TRUE(emergency.starts_with(screen_group));
    EXPECT_TRUE(emergency.ends_with(cursor_group + "\r\n"));
}

}  // namespace
}  // namespace calcola
