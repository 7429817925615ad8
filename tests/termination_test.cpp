#include "console/termination.hpp"

#include <gtest/gtest.h>

#include "console/runtime.hpp"
#include "host/scripted_host.hpp"
#include "key_script.hpp"
#include "screen_text.hpp"

namespace calcola {
namespace {

using namespace testing;

TEST(Termination, ErrorReportOnTheScreenThenTheKeyPrompt) {
    ScriptedHost host(true, true);
    host.type_text("early");  // typed before the prompt: discarded, does not end the wait
    host.type_text("k");
    Runtime runtime(host);
    runtime.console.print_text("abc", LineEnd::continue_line);
    EXPECT_THROW(runtime.termination.raise_error(error_code::subscript_out_of_range, {0x0001, 0x00B1}), ProgramEnd);
    const Screen& screen = runtime.console.screen();
    EXPECT_EQ(row_text(screen, 1), "abc");
    EXPECT_EQ(row_text(screen, 2), "Subscript out of range in module CALCOLA  at address 0001:00B1");
    EXPECT_EQ(row_text(screen, 3), "");
    EXPECT_EQ(row_text(screen, 4), "Hit any key to return to system");
    EXPECT_EQ(screen.cursor_row(), 5);
    EXPECT_EQ(host.discarded_keys(), 5);
    EXPECT_EQ(runtime.termination.pending_error_code(), error_code::subscript_out_of_range);
    EXPECT_TRUE(host.handed_back());
    EXPECT_EQ(row_text(host.shown(), 4), "Hit any key to return to system") << "the last screen is shown";
}

TEST(Termination, ReportsOnRedirectedStreamsHaveNoKeyPrompt) {
    struct Case {
        const char* property;
        bool input_console;
        bool output_console;
        bool key_prompt;
    };
    const Case cases[] = {
        {"both on the console", true, true, true},
        {"standard input redirected", false, true, false},
        {"standard output redirected", true, false, false},
        {"both redirected", false, false, false},
    };
    for (const Case& c : cases) {
        ScriptedHost host(c.input_console, c.output_console);
        host.type({});
        host.type_text("k");  // after the prompt
        Runtime runtime(host);
        EXPECT_THROW(runtime.termination.raise_error(error_code::out_of_memory, {0xABCD, 0x00EF}), ProgramEnd);
        const std::string report = "Out of memory in module CALCOLA  at address ABCD:00EF";
        if (c.output_console) {
            EXPECT_EQ(row_text(runtime.console.screen(), 2), report) << c.property;
            EXPECT_EQ(row_text(runtime.console.screen(), 4) == "Hit any key to return to system", c.key_prompt)
                << c.property;
        } else {
            EXPECT_EQ(host.output(), "\r\n" + report + "\r\n") << c.property;
        }
    }
}

TEST(Termination, ErrorWithoutATextIsUnprintable) {
    ScriptedHost host(false, false);
    Runtime runtime(host);
    EXPECT_THROW(runtime.termination.raise_error(200, {1, 2}), ProgramEnd);
    EXPECT_EQ(host.output(), "\r\nUnprintable error in module CALCOLA  at address 0001:0002\r\n");
}

TEST(Termination, NormalEndPrintsNothing) {
    ScriptedHost host(true, true);
    Runtime runtime(host);
    try {
        runtime.termination.end_program();
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.exit_status, 0);
    }
    EXPECT_EQ(host.output(), "");
    EXPECT_EQ(row_text(runtime.console.screen(), 1), "");
    EXPECT_TRUE(host.handed_back());
}

TEST(Termination, BreakDiscardsTypeAheadAndExitsWithStatusZero) {
    ScriptedHost host(true, false);
    host.type_text("typed ahead");
    Runtime runtime(host);
    try {
        runtime.termination.break_program();
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.exit_status, 0);
    }
    EXPECT_EQ(host.output(), "*Break*");
    EXPECT_EQ(host.discarded_keys(), 11);
}

}  // namespace
}  // namespace calcola
