/*
 * Compares the exact bytes that take a terminal's modes and give them back, for capabilities known
 * from the terminal's name and for the entries of terminal_entries.hpp. Two helpers collect what a
 * TerminalModes appends for taking and for one group of giving back. The last test ties these
 * strings to the renderer, whose hand-backs must begin with the screen's group and end with the
 * cursor's. Each test builds its own modes, so their order does not matter.
 */
#include "terminal/terminal_modes.hpp"

#include <gtest/gtest.h>

#include <string>

#include "console/screen.hpp"
#include "posix/terminal/terminal_display.hpp"
#include "posix/terminfo/glyph_encoding.hpp"
#include "terminal/terminal_renderer.hpp"
#include "terminal_entries.hpp"

namespace calcola {
namespace {

// An empty part is found in any string, so a caller that expects false must not pass one.
bool contains(const std::string& bytes, const std::string& part) { return bytes.find(part) != std::string::npos; }

std::string taking(const TerminalModes& modes) {
    std::string bytes;
    modes.append_taking(bytes);
    return bytes;
}

std::string giving_back(const TerminalModes& modes, ModeGroup group) {
    std::string bytes;
    modes.append_giving_back(group, bytes);
    return bytes;
}

TEST(TerminalModes, EveryModeTakenIsGivenBackAndOnlyWhileItIsInEffect) {
    for (const bool keyboard : {false, true}) {
        for (const bool drawn : {false, true}) {
            const TerminalModes modes(plain_capabilities("xterm"), keyboard, drawn);
            const std::string taken = taking(modes);
            const std::string given_back =
                giving_back(modes, ModeGroup::screen) + giving_back(modes, ModeGroup::cursor);
            for (const TerminalModeRow& row : terminal_mode_rows) {
                const bool in_effect = row.scope == ModeScope::keyboard ? keyboard : drawn;
                // Some modes are only ever reset, as \x1b[r is in the next test. Their empty set
                // string would be found even where the mode is not in effect, so it is passed
                // over.
                if (!modes.set(row.mode).empty()) {
                    EXPECT_EQ(contains(taken, modes.set(row.mode)), in_effect) << row.why;
                }
                // No such exception here: every row needs a reset that is not empty on this
                // terminal.
                EXPECT_EQ(contains(given_back, modes.reset(row.mode)), in_effect) << row.why;
            }
        }
    }
}

TEST(TerminalModes, TakenInTableOrderGivenBackInReverse) {
    const TerminalModes modes(plain_capabilities("xterm"), true);
    // The s saves mode 1036 before the h changes it. On the way back the l comes first, then the r
    // that restores what was saved.
    EXPECT_EQ(taking(modes), "\x1b[0m\x1b[?25l\x1b[?7l\x1b[?1036s\x1b[?1036h");
    EXPECT_EQ(giving_back(modes, ModeGroup::screen), "\x1b[?1036l\x1b[?1036r\x1b[r\x1b[?7h\x1b[0m");
    // The cursor's modes form a group of their own, so that the renderer can place the cursor
    // between the two groups.
    EXPECT_EQ(giving_back(modes, ModeGroup::cursor), "\x1b[0 q\x1b[?25h");
}

// The sequences come from the terminal's entry where it has them: xterm's
// own reset of the cursor's shape is a steady block, its DECSCUSR 2, where
// 0 would leave a blinking one.
TEST(TerminalModes, TheEntrysOwnSequences) {
    const TerminalModes xterm(terminal_capabilities("xterm", test_support::xterm_entry), true);
    EXPECT_EQ(taking(xterm), "\x1b(B\x1b[m\x1b[?25l\x1b[?7l\x1b[?1036s\x1b[?1036h");
    EXPECT_EQ(giving_back(xterm, ModeGroup::cursor), "\x1b[2 q\x1b[?12l\x1b[?25h");
    // The entry's %p1%d prints the one parameter: 3 gives the underline, 1 the block.
    EXPECT_EQ(xterm.cursor_shapes().underline, "\x1b[3 q");
    EXPECT_EQ(xterm.cursor_shapes().block, "\x1b[1 q");
    const TerminalModes screen(terminal_capabilities("screen", test_support::screen_entry), true);
    EXPECT_EQ(giving_back(screen, ModeGroup::cursor), "\x1b[34h\x1b[?25h") << "no Ss: the shape is never touched";
    EXPECT_EQ(screen.cursor_shapes().underline, "");
    EXPECT_EQ(screen.cursor_shapes().block, "");
}

TEST(TerminalModes, PaddingIsNeverSent) {
    // $<2> is terminfo's mark for a delay, not text for the terminal. The shape strings, which
    // this entry lacks, are added to cover one with a parameter too.
    EntryStrings vt100 = test_support::screen_entry;
    vt100[static_cast<std::size_t>(Capability::attributes_off)] = "\x1b[m\x0f$<2>";
    vt100[static_cast<std::size_t>(Capability::cursor_style)] = "\x1b[%p1%d q$<1>";
    vt100[static_cast<std::size_t>(Capability::cursor_style_reset)] = "\x1b[2 q$<1>";
    const TerminalModes modes(terminal_capabilities("vt100", vt100), true);
    // The entry has no autowrap strings either, yet \x1b[?7l is expected: the common sequence
    // stands in, which is not done for a missing shape.
    EXPECT_EQ(taking(modes), "\x1b[m\x0f\x1b[?25l\x1b[?7l\x1b[?1036s\x1b[?1036h");
    EXPECT_EQ(modes.reset(TerminalMode::cursor_shape), "\x1b[2 q");
    EXPECT_EQ(modes.cursor_shapes().block, "\x1b[1 q");
}

TEST(TerminalModes, TheLinuxConsoleGetsItsOwnCursorSizes) {
    // The second entry has no cursor shape, which left the terminal named screen without one; here
    // the name alone brings the console's own sequences.
    for (const TerminalCapabilities& linux_console :
         {plain_capabilities("linux"), terminal_capabilities("linux", test_support::screen_entry)}) {
        const TerminalModes modes(linux_console, true);
        EXPECT_EQ(modes.reset(TerminalMode::cursor_shape), "\x1b[?0c");
        EXPECT_EQ(modes.cursor_shapes().underline, "\x1b[?2c");
        EXPECT_EQ(modes.cursor_shapes().block, "\x1b[?4c");
    }
    EXPECT_EQ(TerminalModes(plain_capabilities("xterm-256color"), true).reset(TerminalMode::cursor_shape), "\x1b[0 q");
}

TEST(TerminalModes, ATerminalWithoutCursorAddressingGetsNoModeAtAll) {
    // Keyboard and drawn are both true, so the empty strings can only come from the capabilities.
    const TerminalModes modes(terminal_capabilities("dumb", std::nullopt), true, true);
    EXPECT_EQ(taking(modes), "");
    EXPECT_EQ(giving_back(modes, ModeGroup::screen) + giving_back(modes, ModeGroup::cursor), "");
}

// The renderer's hand-backs are the table's: the screen's modes undone, the
// cursor placed, the cursor's modes undone, whichever way the program ends.
TEST(TerminalModes, TheRenderersHandBacksAreBuiltFromTheTable) {
    const TerminalModes modes(terminal_capabilities("tmux-256color", test_support::tmux_entry), true);
    TerminalRenderer renderer(utf8_glyph_table(), modes, narrow_terminal_notice());
    Screen screen;
    std::string drawn;
    renderer.render(screen, drawn);
    const std::string screen_group = giving_back(modes, ModeGroup::screen);
    const std::string cursor_group = giving_back(modes, ModeGroup::cursor);
    std::string normal;
    renderer.append_restore(screen, normal);
    EXPECT_TRUE(normal.starts_with(screen_group)) << "the scroll region's reset homes the cursor: it comes first";
    EXPECT_TRUE(normal.ends_with(cursor_group));
    std::string emergency;
    renderer.append_emergency_restore(screen, emergency);
    EXPECT_TRUE(emergency.starts_with(screen_group));
    EXPECT_TRUE(emergency.ends_with(cursor_group + "\r\n"));
}

}  // namespace
}  // namespace calcola
