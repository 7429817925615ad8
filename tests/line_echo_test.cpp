#include "terminal/line_echo.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calculator/calculator.hpp"
#include "console/runtime.hpp"
#include "key_script.hpp"
#include "posix/terminfo/glyph_encoding.hpp"
#include "scripted/scripted_host.hpp"
#include "scripted/scripted_workers.hpp"

namespace calcola {
namespace {

using namespace test_support;

// A terminal without cursor addressing as far as the echo drives it: lines
// of cells, a cursor that BS moves back (never past the line's start), CR
// and LF, the bell counted. Escape bytes are counted too: none may come.
class LineTerminal {
  public:
    void feed(std::string_view bytes) {
        for (const char c : bytes) {
            if (c == '\b') {
                column_ = column_ > 0 ? column_ - 1 : 0;
            } else if (c == '\r') {
                column_ = 0;
            } else if (c == '\n') {
                lines_.emplace_back();
            } else if (c == '\a') {
                ++bells_;
            } else {
                if (c == '\x1b') ++escapes_;
                std::string& line = lines_.back();
                if (line.size() <= column_) line.resize(column_ + 1, ' ');
                line[column_++] = c;
            }
        }
    }
    std::string line() const { return trimmed(lines_.back()); }
    std::size_t column() const { return column_; }
    int bells() const { return bells_; }
    int escapes() const { return escapes_; }
    std::string text() const {
        std::string all;
        for (const std::string& line : lines_) all += trimmed(line) + '\n';
        return all;
    }

  private:
    static std::string trimmed(const std::string& line) { return line.substr(0, line.find_last_not_of(' ') + 1); }
    std::vector<std::string> lines_{1};
    std::size_t column_ = 0;
    int bells_ = 0;
    int escapes_ = 0;
};

// Where the output goes, as the POSIX host tells: standard output is the
// terminal that the echo stands on (TERM=dumb), or it goes elsewhere and
// comes back to it from the start of the echo, as through a pipe to tee.
enum class OutputPlace { echo_line, elsewhere };

// The keyboard on a terminal without cursor addressing, as the POSIX host
// drives it: output is a stream of lines that reaches the terminal, and the
// echo ends before any output but the bell.
class EchoHost : public ScriptedHost {
  public:
    explicit EchoHost(OutputPlace place = OutputPlace::echo_line) : ScriptedHost(true, false), place_(place) {}
    void present(const Screen& screen) override {
        ScriptedHost::present(screen);
        send([&](std::string& out) { echo_.render(screen, out); });
    }
    void write_output(std::string_view bytes) override {
        if (bytes.find_first_not_of('\a') != std::string_view::npos) {
            send([&](std::string& out) {
                if (place_ == OutputPlace::echo_line) {
                    echo_.append_kept(out);
                } else {
                    echo_.append_erase(out);
                }
            });
        }
        ScriptedHost::write_output(bytes);
        terminal.feed(bytes);
    }
    void write_entry(std::string_view text) override {
        if (place_ == OutputPlace::elsewhere) {
            write_output(text);
            return;
        }
        std::size_t shown = 0;
        send([&](std::string& out) { shown = echo_.append_entered(text, out); });
        EXPECT_EQ(shown, text.size());
        ScriptedHost::write_output(text);  // the stream gets it; the terminal shows it already
    }
    KeyEvent wait_key() override {
        lines_at_waits.push_back(terminal.line());
        columns_at_waits.push_back(terminal.column());
        echo_at_waits.push_back(echo_bytes);
        return ScriptedHost::wait_key();
    }
    template <typename Append>
    void send(Append append) {
        std::string out;
        append(out);
        EXPECT_LE(out.size(), echo_.largest_output());
        echo_bytes += out;
        terminal.feed(out);
    }

    OutputPlace place_;
    LineEcho echo_{utf8_glyph_table(), TerminalModes(terminal_capabilities("dumb", std::nullopt), true, false)};
    LineTerminal terminal;
    std::string echo_bytes;
    std::vector<std::string> lines_at_waits;
    std::vector<std::size_t> columns_at_waits;
    std::vector<std::string> echo_at_waits;
};

constexpr std::string_view prompt = "quante cfre decimali esatte vuoi per il  NUMERO e ? ";

// Each key typed after the program has waited for the one before it, then
// Enter; the entry edited after the prompt.
void edit_entry(EchoHost& host, const Keys& keys) {
    for (const KeyEvent& key : keys) host.type({key});
    host.type(enter);
    Runtime runtime(host);
    runtime.console.put_bytes(prompt);
    runtime.editor.edit_line({1, 2});
}

TEST(LineEcho, TheEntryShowsOnItsLineAsItIsEdited) {
    struct Case {
        const char* property;
        Keys keys;
        std::string shown;  // after the prompt, while the final Enter is awaited
        std::size_t cursor;
    };
    std::string ninety;
    for (int i = 0; i < 9; ++i) ninety += "1234567890";
    const Case cases[] = {
        {"typed", text("123"), "123", 3},
        {"Backspace", text("123") + backspace, "12", 2},
        {"Left and Home move back", text("123") + left + home + right, "123", 1},
        {"Ins in the middle: the rest retyped", text("ac") + left + ins + text("b"), "abc", 2},
        {"Del in the middle", text("abc") + home + del, "bc", 0},
        {"Esc clears the line", text("abc") + esc, "", 0},
        {"Tab enters blanks", text("ab") + tab + text("c"), "ab      c", 9},
        {"Right at the end enters a blank", text("ab") + right + text("c"), "ab c", 4},
        {"Ctrl+End deletes to the end", text("abcd") + left + left + ctrl_end, "ab", 2},
        {"words", text("ab cd") + ctrl_left + ctrl_left + ctrl_right, "ab cd", 3},
        {"past 80 characters, one line", text(ninety), ninety, 90},
    };
    for (const OutputPlace place : {OutputPlace::echo_line, OutputPlace::elsewhere}) {
        for (const Case& c : cases) {
            EchoHost host(place);
            edit_entry(host, c.keys);
            std::string expected = std::string(prompt) + c.shown;
            expected = expected.substr(0, expected.find_last_not_of(' ') + 1);
            EXPECT_EQ(host.lines_at_waits.back(), expected) << c.property;
            EXPECT_EQ(host.columns_at_waits.back(), prompt.size() + c.cursor) << c.property;
            EXPECT_EQ(host.terminal.escapes(), 0) << c.property;
        }
    }
}

// On the output's own line every byte of the echo is one that the line
// needs: what is typed at the end goes once, Enter adds nothing but what
// the cursor passes over to reach the end, and only a change before the end
// moves back over the cells after it.
TEST(LineEcho, OnTheOutputsLineEachChangeTakesTheFewestBytes) {
    struct Case {
        const char* property;
        Keys keys;
        std::string_view typed;    // the echo's bytes as the keys are typed
        std::string_view entered;  // and as Enter ends the entry
    };
    const Case cases[] = {
        {"typed and entered: each byte once", text("92"), "92", ""},
        {"Backspace at the end", text("109") + backspace + text("0"), "109\b \b0", ""},
        {"a cell overwritten in the middle", text("abc") + left + left + text("X"), "abc\b\bX", "c"},
        {"an insertion", text("ac") + left + ins + text("b"), "ac\bbc\b", "c"},
        {"moved home and typed over", text("abc") + home + text("X"), "abc\b\b\bX", "bc"},
        {"a deletion in the middle", text("abc") + home + del, "abc\b\b\bbc \b\b\b", "bc"},
        {"Esc", text("ab") + esc + text("7"), "ab\b\b  \b\b7", ""},
        {"a blank after the entry", text("ab") + right, "ab ", ""},
    };
    for (const Case& c : cases) {
        EchoHost host;
        edit_entry(host, c.keys);
        EXPECT_EQ(host.echo_at_waits.back(), c.typed) << c.property;
        EXPECT_EQ(host.echo_bytes, std::string(c.typed) + std::string(c.entered)) << c.property;
        std::string stream = host.output();
        stream = stream.substr(0, stream.find_last_not_of(' ') + 1);
        EXPECT_EQ(host.terminal.line(), stream) << c.property;
    }
}

// Keys typed faster than they are shown are gathered: Enter may come before
// the echo has shown them, and the line gets them once, with the output.
TEST(LineEcho, AnEntryTypedAheadIsShownOnce) {
    EchoHost host;
    host.type(text("92") + enter);
    Runtime runtime(host);
    runtime.console.put_bytes(prompt);
    runtime.editor.edit_line({1, 2});
    runtime.console.newline();
    EXPECT_EQ(host.echo_bytes, "92");
    EXPECT_EQ(host.terminal.text(), std::string(prompt) + "92\n\n");
}

// With the output elsewhere, the echo is wiped at Enter: the output writes
// the entry from where the echo began.
TEST(LineEcho, ElsewhereABackspaceIsBsBlankBsAndEnterWipesTheEcho) {
    EchoHost host(OutputPlace::elsewhere);
    host.type(text("4"));
    host.type(text("2"));
    host.type(backspace);
    host.type(enter);
    Runtime runtime(host);
    runtime.editor.edit_line({1, 2});
    EXPECT_EQ(host.echo_bytes, "42\b \b\b \b");
}

// The whole dialogue: what the terminal is left with is exactly the lines of
// the output stream, as a redirected output gets them.
TEST(LineEcho, TheTerminalIsLeftWithTheLinesOfTheStream) {
    for (const OutputPlace place : {OutputPlace::echo_line, OutputPlace::elsewhere}) {
        EchoHost host(place);
        for (const Keys& key : {text("1"), text("0"), text("9"), backspace, text("0"), ctrl_t, enter, text("x")}) {
            host.type(key);
        }
        ScriptedCompute compute;
        run_program(host, compute);
        LineTerminal stream;
        stream.feed(host.output());
        EXPECT_EQ(host.terminal.text(), stream.text());
        EXPECT_NE(host.terminal.text().find("NUMERO e ? 100\n"), std::string::npos);
        EXPECT_EQ(host.terminal.escapes(), 0);
        EXPECT_EQ(host.terminal.bells(), 1) << "the legend cannot be shown: Ctrl+T rings the bell";
    }
}

// On the output's line the break follows the typed text, as on a screen,
// wherever the cursor stood; elsewhere the echo is wiped, and the output,
// which never held the entry, has the break right after the question.
TEST(LineEcho, TheBreakKey) {
    struct Case {
        OutputPlace place;
        std::string_view line;
    };
    for (const Case& c : {Case{OutputPlace::echo_line, "12*Break*"}, Case{OutputPlace::elsewhere, "*Break*"}}) {
        EchoHost host(c.place);
        host.type(text("1"));
        host.type(text("2"));
        host.type(home);
        host.type(ctrl_c);
        ScriptedCompute compute;
        run_program(host, compute);
        EXPECT_EQ(host.terminal.line(), std::string(prompt) + std::string(c.line));
    }
}

// After a stop the terminal's line is not known: the entry is echoed afresh.
TEST(LineEcho, TakenAgainTheEntryIsEchoedAfresh) {
    LineEcho echo(utf8_glyph_table(), TerminalModes(terminal_capabilities("dumb", std::nullopt), true, false));
    Screen screen;
    screen.begin_entry();
    for (const char c : std::string_view("abc")) screen.put(static_cast<std::uint8_t>(c));
    std::string bytes;
    echo.render(screen, bytes);
    EXPECT_EQ(bytes, "abc");
    std::string emergency;
    echo.append_emergency_restore(emergency);
    EXPECT_EQ(emergency, "\r\n") << "a stop leaves a fresh line under the echo";
    bytes.clear();
    echo.start(bytes);
    echo.render(screen, bytes);
    EXPECT_EQ(bytes, "abc");
    screen.end_entry();
    bytes.clear();
    echo.render(screen, bytes);
    EXPECT_EQ(bytes, "") << "no entry, nothing echoed";
}

// On a terminal that can place its cursor but whose standard output goes
// elsewhere, the keyboard's own mode is still set and given back, and
// nothing else.
TEST(LineEcho, OnlyTheKeyboardsModes) {
    LineEcho echo(utf8_glyph_table(), TerminalModes(plain_capabilities("xterm"), true, false));
    std::string bytes;
    echo.start(bytes);
    EXPECT_EQ(bytes, "\x1b[?1036s\x1b[?1036h");
    bytes.clear();
    echo.append_restore(bytes);
    EXPECT_EQ(bytes, "\x1b[?1036l\x1b[?1036r");
}

}  // namespace
}  // namespace calcola
