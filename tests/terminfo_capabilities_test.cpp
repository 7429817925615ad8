#include "posix/terminfo/terminfo_capabilities.hpp"

#include <gtest/gtest.h>

#include "posix/terminfo/terminfo_entry.hpp"

namespace calcola {
namespace {

TEST(TerminfoCapabilities, WithoutCursorAddressingOrAnEntry) {
    EXPECT_FALSE(terminfo_capabilities(nullptr).addresses_cursor) << "TERM unset";
    EXPECT_FALSE(terminfo_capabilities("").addresses_cursor);
    EXPECT_FALSE(terminfo_capabilities("dumb").addresses_cursor);
    const TerminalCapabilities unknown = terminfo_capabilities("no-such-terminal-anywhere");
    EXPECT_TRUE(unknown.addresses_cursor) << "an unknown terminal is drawn on as an xterm-like one";
    for (const CapabilityRow& row : capability_rows) EXPECT_EQ(unknown[row.capability], row.plain) << row.name;
}

// The library is loaded when an entry is first read, by the name the build
// found it under: a wrong name would leave every terminal without its entry.
TEST(TerminfoCapabilities, TheLibraryLoadsInABuildWithIt) {
#if defined(CALCOLA_HAVE_TERMINFO)
    EXPECT_TRUE(terminfo_library_loads()) << CALCOLA_TERMINFO_LIBRARY;
#else
    EXPECT_FALSE(terminfo_library_loads());
#endif
}

// xterm's entry as the database on this machine has it, extended names
// included; skipped where the database lacks it.
TEST(TerminfoCapabilities, XtermsEntry) {
    if (!TerminfoEntry("xterm").found()) GTEST_SKIP() << "no terminfo entry for xterm here";
    const TerminalCapabilities xterm = terminfo_capabilities("xterm");
    EXPECT_TRUE(xterm.addresses_cursor);
    // The string is a template: %i raises both parameters by one, so row 4, column 9 counted from
    // zero becomes ESC[5;10H.
    EXPECT_EQ(xterm[Capability::cursor_address], "\x1b[%i%p1%d;%p2%dH");
    EXPECT_EQ(xterm[Capability::cursor_style_reset], "\x1b[2 q") << "Se, an extended capability";
    EXPECT_EQ(xterm[Capability::cursor_normal], "\x1b[?12l\x1b[?25h");
}

TEST(TerminfoCapabilities, TheTerminfoStateIsLeftAsFound) {
    if (!TerminfoEntry("xterm").found()) GTEST_SKIP() << "no terminfo entry for xterm here";
    // Terminfo keeps one current terminal per process, so the inner entry, opened and closed while
    // this one lives, has to put this one back for the lookup below to work.
    const TerminfoEntry outer("xterm");
    { const TerminfoEntry inner("vt100"); }
    EXPECT_NE(outer.string_capability("cup"), nullptr) << "the outer entry still current";
    EXPECT_EQ(outer.string_capability("no-such-capability"), nullptr);
}

}  // namespace
}  // namespace calcola
