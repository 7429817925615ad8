/*
 * Runs a program's endings against a scripted host and checks what each leaves on the screen or
 * the redirected output. An ending leaves by throwing ProgramEnd, so the tests catch that first
 * and then read the screen, the output and the host's counters. The host is built with two flags,
 * console input and console output, and its keys are queued before the ending starts. The Runtime
 * also installs a process-wide new handler, so tests of memory shortage keep their Runtime alive
 * while they provoke it.
 */
#include "console/termination.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <new>

#include "console/runtime.hpp"
#include "key_script.hpp"
#include "screen_text.hpp"
#include "scripted/scripted_host.hpp"

namespace calcola {
namespace {

using namespace test_support;

TEST(Termination, ErrorReportOnTheScreenThenTheKeyPrompt) {
    ScriptedHost host(true, true);
    host.type_text("early");  // typed before the prompt: discarded, does not end the wait
    host.type_text("k");
    Runtime runtime(host);
    runtime.console.print_text("abc", LineEnd::continue_line);
    EXPECT_THROW(runtime.termination.raise_error(error_code::subscript_out_of_range, {0x0001, 0x00B1}), ProgramEnd);
    const Screen& screen = runtime.console.screen();
    // The printed text leaves the cursor on row 1, so the report's leading line break puts it on
    // row 2. The blank row 3 separates it from the prompt on row 4, and the prompt's own line end
    // leaves the cursor on row 5.
    EXPECT_EQ(row_text(screen, 1), "abc");
    EXPECT_EQ(row_text(screen, 2), "Subscript out of range in module CALCOLA  at address 0001:00B1");
    EXPECT_EQ(row_text(screen, 3), "");
    EXPECT_EQ(row_text(screen, 4), "Hit any key to return to system");
    EXPECT_EQ(screen.cursor_row(), 5);
    // The five letters of "early"; the "k" that ends the wait is not counted as discarded.
    EXPECT_EQ(host.discarded_keys(), 5);
    EXPECT_EQ(runtime.termination.pending_error_code(), error_code::subscript_out_of_range);
    EXPECT_TRUE(host.handed_back());
    EXPECT_EQ(row_text(host.shown(), 4), "Hit any key to return to system") << "the last screen is shown";
}

// A key still held down from before the report, typed 100 ms into the key
// prompt's pause, is dropped: the wait ends with the key after it.
TEST(Termination, KeyTypedDuringTheKeyPromptsPauseIsDiscarded) {
    ScriptedHost host(true, true);
    // An empty burst stands where the first test had "early": nothing is waiting when the prompt
    // comes, so the one key discarded below can only be the "p" typed in the pause.
    host.type({});
    host.type_during_pause(100, {KeyEvent::character('p')});
    host.type_text("k");
    Runtime runtime(host);
    EXPECT_THROW(runtime.termination.raise_error(error_code::subscript_out_of_range, {0x0001, 0x00B1}), ProgramEnd);
    EXPECT_EQ(row_text(host.shown(), 4), "Hit any key to return to system");
    EXPECT_EQ(host.discarded_keys(), 1);
    EXPECT_EQ(host.bursts_left(), 0u) << "the key after the pause ends the wait";
}

TEST(Termination, ReportsOnRedirectedStreamsHaveNoKeyPrompt) {
    struct Case {
        const char* property;
        bool input_console;
        bool output_console;
        bool key_prompt;
    };
    // The prompt needs a console on both sides: someone must be able to read it and to press a
    // key. Redirecting either stream is enough to drop it.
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
            // Nothing was printed before the error, yet the report is on row 2: its line break
            // comes even when the cursor is already at the start of a row.
            EXPECT_EQ(row_text(runtime.console.screen(), 2), report) << c.property;
            // Comparing the match with the expected flag checks both directions, that the prompt
            // is there in the first case and that it is absent when only the input is redirected.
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
    // No text belongs to code 200, so the general wording takes its place. Both halves of the
    // address are padded to four hexadecimal digits: {1, 2} becomes 0001:0002.
    EXPECT_THROW(runtime.termination.raise_error(200, {1, 2}), ProgramEnd);
    EXPECT_EQ(host.output(), "\r\nUnprintable error in module CALCOLA  at address 0001:0002\r\n");
}

TEST(Termination, NormalEndPrintsNothing) {
    ScriptedHost host(true, true);
    Runtime runtime(host);
    // A try block instead of EXPECT_THROW, because the exit status has to be read from the
    // exception itself.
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
    // Unlike an error report, the break message has no line break before or after it and names no
    // address.
    EXPECT_EQ(host.output(), "*Break*");
    // "typed ahead" is 11 keys, counting the space.
    EXPECT_EQ(host.discarded_keys(), 11);
}

// What operator new calls when it finds no memory: while a run time exists,
// its ending for lack of memory.
void run_out_of_memory() { std::get_new_handler()(); }

// A failed allocation has no program statement to blame, so the Runtime is given this location in
// advance and the memory report names it.
constexpr CodeLocation storage_site{0x0001, 0x0000};
const std::string storage_report = "Out of memory in module CALCOLA  at address 0001:0000";

TEST(Termination, MemoryRunOutEndsWithTheReportAtTheStorageSite) {
    {
        ScriptedHost host(true, true);
        host.type({});
        host.type_text("k");
        Runtime runtime(host, storage_site);
        runtime.console.print_text("abc", LineEnd::continue_line);
        // The handler is called directly, which gives the same ending without exhausting real
        // memory. It needs a living Runtime: with no handler installed this would call a null
        // pointer.
        EXPECT_THROW(run_out_of_memory(), ProgramEnd);
        EXPECT_EQ(row_text(runtime.console.screen(), 2), storage_report);
        EXPECT_EQ(row_text(runtime.console.screen(), 4), "Hit any key to return to system");
        EXPECT_EQ(runtime.termination.pending_error_code(), error_code::out_of_memory);
        EXPECT_EQ(host.ends(), 1);
    }
    {
        // The first Runtime is gone by now, so this one installs its own handler, and the report
        // goes to the redirected output without a prompt.
        ScriptedHost host(false, false);
        Runtime runtime(host, storage_site);
        EXPECT_THROW(run_out_of_memory(), ProgramEnd);
        EXPECT_EQ(host.output(), "\r\n" + storage_report + "\r\n");
    }
}

// A host that runs out of memory while it draws the screen, once armed.
class HostOutOfMemoryWhileDrawing : public ScriptedHost {
  public:
    using ScriptedHost::ScriptedHost;
    void present(const Screen& screen) override {
        ScriptedHost::present(screen);
        if (armed) {
            // Disarmed before the call, since the ending may draw again: left armed, each new
            // drawing would run out of memory once more.
            armed = false;
            run_out_of_memory();
        }
    }
    bool armed = false;
};

TEST(Termination, MemoryRunOutWhileEndingOnlyEnds) {
    struct Case {
        const char* ending;
        bool error_report;
    };
    const Case cases[] = {{"an error report's key prompt", true}, {"the normal end", false}};
    for (const Case& c : cases) {
        HostOutOfMemoryWhileDrawing host(true, true);
        host.type({});
        host.type_text("k");
        Runtime runtime(host, storage_site);
        // Armed only after the Runtime is built, so the shortage strikes during the ending under
        // test and not during the setup.
        host.armed = true;
        try {
            // raise_error throws, so end_program on the next line is reached only in the normal
            // case.
            if (c.error_report) runtime.termination.raise_error(error_code::overflow, {1, 2});
            runtime.termination.end_program();
        } catch (const ProgramEnd& end) {
            EXPECT_EQ(end.exit_status, 0) << c.ending;
        }
        EXPECT_EQ(host.ends(), 1) << c.ending;
        const std::string report = c.error_report ? "Overflow in module CALCOLA  at address 0001:0002" : "";
        EXPECT_EQ(row_text(runtime.console.screen(), 2), report) << c.ending << ": no second report";
        // The shortage does not replace the first cause: the code stays overflow after an error
        // report, and 0 after a normal end.
        EXPECT_EQ(runtime.termination.pending_error_code(), c.error_report ? error_code::overflow : 0) << c.ending;
        EXPECT_TRUE(host.screens_at_waits().empty()) << c.ending << ": no key is waited for";
    }
}

// Only its address matters here. operator new retries after a handler returns, so an empty one
// must not stay installed for real failures.
void previous_handler() {}

TEST(Termination, TheEndingForLackOfMemoryLastsAsLongAsTheRunTime) {
    std::set_new_handler(previous_handler);
    {
        ScriptedHost host(false, false);
        Runtime runtime(host);
        EXPECT_NE(std::get_new_handler(), previous_handler);
    }
    // The destructor puts back the handler it found rather than simply clearing it.
    EXPECT_EQ(std::get_new_handler(), previous_handler);
    // The handler is global to the process, so it is reset here for the tests that follow.
    std::set_new_handler(nullptr);
}

#ifndef __SANITIZE_ADDRESS__  // the sanitizer's allocator refuses such a request itself
TEST(Termination, AFailedAllocationEndsTheRunInsteadOfThrowing) {
    ScriptedHost host(false, false);
    Runtime runtime(host, storage_site);
    // One byte more than the largest object an address space may hold: the C
    // library refuses it on every architecture, where a 32-bit process may
    // well have the 2 GiB of half its size_t. Volatile, since the compiler
    // warns of a constant request so large.
    const volatile std::size_t beyond_any_object =
        static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max()) + 1;
    // Here operator new itself calls the handler, whose ProgramEnd passes through it in place of
    // std::bad_alloc.
    EXPECT_THROW(static_cast<void>(::operator new(beyond_any_object)), ProgramEnd);
    EXPECT_EQ(host.output(), "\r\n" + storage_report + "\r\n");
}
#endif

}  // namespace
}  // namespace calcola
