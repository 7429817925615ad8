/*
 * Runs whole console entries, from the prompt to the converted result, against a scripted host,
 * and checks the returned value, the screen and the redirected output. Keys or stream bytes are
 * queued before input_number or input_text is called, because the call returns only once the entry
 * is finished. The first tests share a fixture with both streams on the console. The stream tests
 * build a host each, since the kind of each stream is fixed in its constructor.
 */
#include "console/entries.hpp"

#include <gtest/gtest.h>

#include <string>

#include "console/runtime.hpp"
#include "key_script.hpp"
#include "screen_text.hpp"
#include "scripted/scripted_host.hpp"

namespace calcola {
namespace {

using namespace test_support;

// 50 characters long, counting both blanks before NUMERO and the one at the end; the column and
// wrapping checks below depend on that length.
const std::string prompt = "quante cfre decimali esatte vuoi per il  NUMERO e ";

// The order of the members matters: runtime is built on host, and screen refers into runtime. As a
// reference, screen shows the state at the moment a test reads it.
struct ConsoleEntries : ::testing::Test {
    ScriptedHost host{true, true};
    Runtime runtime{host};
    const Screen& screen = runtime.console.screen();
};

TEST_F(ConsoleEntries, PromptQuestionMarkAndBlankThenTheCursor) {
    host.type({});
    host.type_text("7\r");
    EXPECT_EQ(input_number(runtime, prompt, {}), 7);
    // The screen as it was at the first wait, before the 7 was echoed, so the row ends with the
    // question mark.
    const Screen& waiting = host.screens_at_waits().front();
    EXPECT_EQ(row_text(waiting, 1), prompt + "?");
    // The prompt fills columns 1 to 50, the question mark takes 51 and a blank 52.
    EXPECT_EQ(waiting.cursor_column(), 53);
    EXPECT_EQ(screen.cursor_row(), 2) << "the entry's row is ended";
    EXPECT_EQ(screen.column_counter(), 1);
}

TEST_F(ConsoleEntries, OneBlankPromptLeavesTheCursorInColumn4) {
    host.type({});
    host.type_text("\r");
    EXPECT_EQ(input_text(runtime, " ", {}), "");
    // Prompt blank, question mark and following blank take columns 1 to 3.
    EXPECT_EQ(host.screens_at_waits().front().cursor_column(), 4);
}

TEST_F(ConsoleEntries, RefusedEntryLeavesAnEmptyRowThenRedoFromStart) {
    host.type_text("abc\r");
    host.type_text("42\r");
    EXPECT_EQ(input_number(runtime, prompt, {}), 42);
    EXPECT_EQ(row_text(screen, 1), prompt + "? abc");
    EXPECT_EQ(row_text(screen, 2), "");
    EXPECT_EQ(row_text(screen, 3), "Redo from start");
    EXPECT_EQ(row_text(screen, 4), prompt + "? 42");
}

TEST_F(ConsoleEntries, ConversionErrorsShowTheirTextBeforeRedoFromStart) {
    host.type_text("1E309\r");
    host.type_text("40000%\r");
    host.type_text("1\r");
    EXPECT_EQ(input_number(runtime, prompt, {}), 1);
    // clang-format off
    const char* const expected_rows[] = {"", "Overflow", "Redo from start", nullptr, "", "Type mismatch",
                                         "Redo from start"};
    // clang-format on
    for (int row = 2; row <= 8; ++row) {
        // Row 5 holds the repeated prompt with the second entry. It is null in the list and
        // checked after the loop, where the prompt can be joined to it.
        if (expected_rows[row - 2] != nullptr) {
            EXPECT_EQ(row_text(screen, row), expected_rows[row - 2]) << row;
        }
    }
    EXPECT_EQ(row_text(screen, 5), prompt + "? 40000%");
}

TEST_F(ConsoleEntries, PromptLongerThanTheRestOfTheRowWrapsWithoutTheFitRule) {
    runtime.console.print_text(std::string(60, '-'), LineEnd::continue_line);
    host.type_text("\r");
    input_number(runtime, prompt, {});
    // A row has 80 columns: after 60 dashes the first 20 characters of the prompt still fit, and
    // the other 30 go on to row 2 with the question mark.
    EXPECT_EQ(row_text(screen, 1), std::string(60, '-') + prompt.substr(0, 20));
    EXPECT_EQ(row_text(screen, 2), prompt.substr(20) + "?");
}

// Where the parts of an entry's dialogue go, for each kind of stream.
TEST(EntryStreams, EachCombinationOfConsoleAndRedirectedStreams) {
    struct Case {
        const char* property;
        bool input_console;
        bool output_console;
        std::string standard_output;
        std::string screen_row_1;
        std::string screen_row_2;
    };
    // clang-format off
    const Case cases[] = {
        {"console in and out: all on the screen", true, true, "", "P? 12", ""},
        {"console in, stream out: the echo on the screen, the rest on standard output", true, false,
         "P? 12\r\n", "12", ""},
        {"stream in, console out: the bytes echoed as if typed", false, true, "", "P? 12", ""},
        {"stream in and out: no echo; the entry written once at Enter", false, false, "P? 12\r\n", "", ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        ScriptedHost host(c.input_console, c.output_console);
        // The same entry is queued as keys and as stream bytes, so one body serves all the cases
        // whichever source the host reads.
        host.type_text("12\r");
        host.feed_input("12\r");
        Runtime runtime(host);
        EXPECT_EQ(input_number(runtime, "P", {}), 12) << c.property;
        EXPECT_EQ(host.output(), c.standard_output) << c.property;
        // With both streams redirected nothing is expected on the screen, so only standard output
        // is compared.
        if (c.input_console || c.output_console) {
            EXPECT_EQ(row_text(runtime.console.screen(), 1), c.screen_row_1) << c.property;
            EXPECT_EQ(runtime.console.screen().cursor_row(), 2) << c.property << ": the screen moved to a new row";
        }
    }
}

// In the Tab case the opening quote counts as a column: three characters are in the entry, so Tab
// adds five blanks to reach 8, and the unclosed quote keeps them from being trimmed. The zero byte
// case passes a length because a plain literal would end at that byte.
TEST(EntryStreams, InputStreamBytes) {
    struct Case {
        const char* property;
        std::string input;
        std::string entry;
    };
    // clang-format off
    const Case cases[] = {
        {"line feeds never end an entry", "1\n2\n\r", "12"},
        {"the byte 0 is entered as 254", std::string("a\0b\r", 4), "a\xFE" "b"},
        {"Backspace, Tab and Esc act as their keys", "ab\bc\t\x1bxy\r", "xy"},
        {"Tab enters blanks up to a multiple of 8", "\"ab\t\r", "ab     "},
    };
    // clang-format on
    for (const Case& c : cases) {
        ScriptedHost host(false, false);
        host.feed_input(c.input);
        Runtime runtime(host);
        EXPECT_EQ(input_text(runtime, "", {}), c.entry) << c.property;
    }
}

TEST(EntryStreams, InputStreamGathersSixteenBytesBeforeEnteringThem) {
    ScriptedHost host(false, false);
    host.feed_input(std::string(300, 'g') + "\r");
    Runtime runtime(host);
    // 300 bytes make 18 groups of 16 and 12 left over. Fifteen groups bring the entry to 240; each
    // of the next three would make it 256 and is refused with one bell. The last 12 still fit,
    // which gives 252.
    EXPECT_EQ(input_text(runtime, "", {}).size(), 252u) << "groups refused whole, the last 12 entered at Enter";
    EXPECT_EQ(std::count(host.output().begin(), host.output().end(), '\a'), 3);
}

TEST(EntryStreams, EndOfInputInsideAnEntryIsReported) {
    ScriptedHost host(false, false);
    host.feed_input("12");
    Runtime runtime(host);
    EXPECT_THROW(input_number(runtime, "P", {1, 0x50}), ProgramEnd);
    // The position {1, 0x50} appears as four hexadecimal digits on each side of the colon. The
    // unfinished 12 is not written, as a redirected entry is written only at Enter.
    EXPECT_EQ(host.output(), "P? \r\nInput past end of file in module CALCOLA  at address 0001:0050\r\n");
}

TEST(EntryStreams, BreakByteInAStreamEndsTheProgram) {
    ScriptedHost host(false, false);
    // The literal is split after \x03 because a hexadecimal escape would take in the digits 34 as
    // well.
    host.feed_input(
        "12\x03"
        "34\r");
    Runtime runtime(host);
    EXPECT_THROW(input_number(runtime, "P", {}), ProgramEnd);
    EXPECT_EQ(host.output(), "P? *Break*") << "no key prompt with redirected streams";
}

}  // namespace
}  // namespace calcola
