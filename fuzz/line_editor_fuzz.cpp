// The line editor driven by fuzzed keys (or, with standard input
// redirected, fuzzed bytes) through one entry after another, from any place
// on the screen. Whatever the keys: an entry holds at most 255 bytes; the
// waiting cursor stands on a cell of the text window, inside the entry; the
// entry returned is what the screen shows from where it started, with blanks
// behind it; row 25 holds the legend or nothing; and standard output gets
// only bells and, in stream mode, the entries themselves.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "console/runtime.hpp"
#include "host/scripted_host.hpp"
#include "invariant.hpp"
#include "key_script.hpp"

namespace {

using calcola::fuzz::require;
using namespace calcola;

constexpr int max_entries = 40;
constexpr std::size_t entry_limit_bytes = 255;

// A cell as one number counted from row 1, column 1; the column counter 81
// of a full row counts as column 1 of the next row.
long linear(int row, int column_counter) { return static_cast<long>(row - 1) * screen_width + column_counter - 1; }
std::uint8_t cell_at(const Screen& screen, long place) {
    return screen.cell(static_cast<int>(place / screen_width) + 1, static_cast<int>(place % screen_width) + 1);
}

void check_row_25(const Screen& screen) {
    static const std::string legend = "1       2       3       4       5       6       7       8       9       10      ";
    std::string row;
    for (int column = 1; column <= screen_width; ++column) row += static_cast<char>(screen.cell(screen_rows, column));
    require(row == legend || row == std::string(screen_width, ' '), "row 25 holds the legend or nothing");
}

// Where the entry started, now that the window has scrolled `scrolls` times.
struct EntryStart {
    long place;
    std::uint64_t scrolls;
    long now(std::uint64_t later_scrolls) const {
        return place - static_cast<long>(later_scrolls - scrolls) * screen_width;
    }
};

void check_waiting_screen(const Screen& screen, const EntryStart& start) {
    require(screen.cursor_shape() != CursorShape::hidden, "the cursor shows while a key is awaited");
    require(screen.cursor_row() >= 1 && screen.cursor_row() <= window_rows, "the cursor waits in the text window");
    require(screen.column_counter() >= 1 && screen.column_counter() <= screen_width,
            "the waiting cursor never stands on a full row");
    const long cursor = linear(screen.cursor_row(), screen.column_counter());
    const long first = start.now(screen.window_scrolls());
    require(cursor >= first && cursor <= first + static_cast<long>(entry_limit_bytes), "the cursor stays inside the entry");
    check_row_25(screen);
}

void check_entry(const Screen& screen, const std::string& entry, const EntryStart& start) {
    require(entry.size() <= entry_limit_bytes, "an entry holds at most 255 bytes");
    require(screen.cursor_shape() == CursorShape::hidden, "the cursor is hidden once the entry is done");
    require(screen.column_counter() <= screen_width, "the entry ends with the cursor on a cell");
    const long first = start.now(screen.window_scrolls());
    require(first >= 0, "the entry is still on the screen");
    require(linear(screen.cursor_row(), screen.column_counter()) == first + static_cast<long>(entry.size()),
            "the cursor stands right behind the entry");
    for (std::size_t i = 0; i < entry.size(); ++i) {
        require(cell_at(screen, first + static_cast<long>(i)) == static_cast<std::uint8_t>(entry[i]),
                "the screen shows the entry returned");
    }
    const long window_end = linear(window_rows, screen_width) + 1;
    for (long place = first + static_cast<long>(entry.size());
         place < first + static_cast<long>(entry_limit_bytes) && place < window_end; ++place) {
        require(cell_at(screen, place) == blank, "nothing stays behind the entry");
    }
    check_row_25(screen);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    // Bytes 0 to 2: which streams are the console, and where the first entry starts.
    const bool input_console = (data[0] & 1) == 0;
    const bool output_console = (data[0] & 2) == 0;
    const int row = 1 + data[1] % window_rows;
    const int column = 1 + data[2] % row_full;
    const std::span<const std::uint8_t> script(data + 3, size - 3);

    ScriptedHost host(input_console, output_console);
    if (input_console) {
        for (auto& burst : calcola::fuzz::key_bursts(script)) host.type(std::move(burst));
    } else {
        host.feed_input(std::string(script.begin(), script.end()));
    }
    Runtime runtime(host);
    Console& console = runtime.console;
    Screen& screen = console.screen();
    screen.move_cursor(row, column);

    std::string entries_written;  // what stream mode must have written
    try {
        for (int n = 0; n < max_entries; ++n) {
            const EntryStart start{linear(screen.cursor_row(), screen.column_counter()), screen.window_scrolls()};
            const std::size_t waits_before = host.screens_at_waits().size();
            const std::string entry = runtime.editor.edit_line({1, 0x50});
            for (std::size_t w = waits_before; w < host.screens_at_waits().size(); ++w) {
                check_waiting_screen(host.screens_at_waits()[w], start);
            }
            check_entry(screen, entry, start);
            entries_written += entry + "\r\n";
            console.newline();
            if (console.mode() == OutputMode::stream) screen.newline();
        }
    } catch (const ProgramEnd& end) {
        require(end.exit_status == 0, "every ending has status 0");
        require(host.handed_back(), "the terminal is handed back at the end");
    } catch (const ScriptedHost::ScriptExhausted&) {
        // The keys ran out while the editor waited: as if the user stopped typing.
    }

    std::string output_without_bells;
    for (const char c : host.output()) {
        if (c != '\a') output_without_bells += c;
    }
    if (console.mode() == OutputMode::screen) {
        require(output_without_bells.empty(), "on the screen only the bell goes to standard output");
    } else {
        require(output_without_bells.starts_with(entries_written), "stream mode writes each entry once, as returned");
    }
    return 0;
}
