// The line editor driven by fuzzed keys (or, with standard input
// redirected, fuzzed bytes) through one entry after another, from any place
// on the screen, held against a reference editor: at every wait the screen
// shows the reference's entry from where it started, the cursor stands at
// the reference's cursor index in the shape of its insert mode, and row 25
// holds the legend exactly while the reference has it on; every entry
// returned is the reference's, shown with blanks behind it; the bells are as
// many; and standard output gets only bells and, in stream mode, the entries
// themselves.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "console/runtime.hpp"
#include "invariant.hpp"
#include "key_script.hpp"
#include "reference_run.hpp"
#include "scripted/scripted_host.hpp"

namespace {

using calcola::fuzz::ReferenceRun;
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

const std::string legend_row = "1       2       3       4       5       6       7       8       9       10      ";

std::string row_25(const Screen& screen) {
    std::string row;
    for (int column = 1; column <= screen_width; ++column) row += static_cast<char>(screen.cell(screen_rows, column));
    return row;
}

void check_row_25(const Screen& screen) {
    const std::string row = row_25(screen);
    require(row == legend_row || row == std::string(screen_width, ' '), "row 25 holds the legend or nothing");
}

// Where the entry started, now that the window has scrolled `scrolls` times.
struct EntryStart {
    long place;
    std::uint64_t scrolls;
    long now(std::uint64_t later_scrolls) const {
        return place - static_cast<long>(later_scrolls - scrolls) * screen_width;
    }
};

void check_waiting_screen(const Screen& screen, const EntryStart& start, const ReferenceRun::Wait& expected) {
    require(screen.cursor_shape() == (expected.insert_mode ? CursorShape::block : CursorShape::underline),
            "the waiting cursor shows insert mode as the reference has it");
    require(screen.cursor_row() >= 1 && screen.cursor_row() <= window_rows, "the cursor waits in the text window");
    require(screen.column_counter() >= 1 && screen.column_counter() <= screen_width,
            "the waiting cursor never stands on a full row");
    const long cursor = linear(screen.cursor_row(), screen.column_counter());
    const long first = start.now(screen.window_scrolls());
    require(cursor == first + static_cast<long>(expected.cursor), "the cursor waits at the reference's cursor index");
    const long window_end = linear(window_rows, screen_width) + 1;
    for (std::size_t i = 0; i < expected.text.size(); ++i) {
        const long place = first + static_cast<long>(i);
        if (place < 0 || place >= window_end) continue;  // scrolled away, or not yet scrolled in
        require(cell_at(screen, place) == static_cast<std::uint8_t>(expected.text[i]),
                "the waiting screen shows the reference's entry");
    }
    require(row_25(screen) == (expected.legend ? legend_row : std::string(screen_width, ' ')),
            "row 25 holds the legend exactly while it is switched on");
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
    ReferenceRun expected;
    if (input_console) {
        calcola::fuzz::KeyBursts bursts = calcola::fuzz::key_bursts(script);
        expected = calcola::fuzz::reference_console_run(bursts, max_entries);
        for (auto& burst : bursts) host.type(std::move(burst));
    } else {
        host.feed_input(std::string(script.begin(), script.end()));
        expected = calcola::fuzz::reference_stream_run(script, max_entries);
    }
    Runtime runtime(host);
    Console& console = runtime.console;
    Screen& screen = console.screen();
    screen.move_cursor(row, column);

    std::vector<EntryStart> starts;
    std::vector<std::string> entries;
    ReferenceRun::Ending ending = ReferenceRun::Ending::entries_done;
    try {
        for (int n = 0; n < max_entries; ++n) {
            starts.push_back({linear(screen.cursor_row(), screen.column_counter()), screen.window_scrolls()});
            const std::string entry = runtime.editor.edit_line({1, 0x50});
            check_entry(screen, entry, starts.back());
            entries.push_back(entry);
            console.newline();
            if (console.mode() == OutputMode::stream) screen.newline();
        }
    } catch (const ProgramEnd& end) {
        require(end.exit_status == 0, "every ending has status 0");
        require(host.handed_back(), "the terminal is handed back at the end");
        ending = input_console ? ReferenceRun::Ending::broken : ReferenceRun::Ending::input_ended;
    } catch (const ScriptedHost::ScriptExhausted&) {
        // The keys ran out while the editor waited: as if the user stopped typing.
        ending = ReferenceRun::Ending::keys_ran_out;
    }
    // After the break the key prompt waits for one more key when both
    // streams are the console: the keys may run out there.
    const std::size_t waits_after_end =
        expected.ending == ReferenceRun::Ending::broken && input_console && output_console ? 1 : 0;
    if (expected.ending == ReferenceRun::Ending::broken) {
        if (ending == ReferenceRun::Ending::input_ended) ending = ReferenceRun::Ending::broken;
        if (ending == ReferenceRun::Ending::keys_ran_out && waits_after_end == 1) ending = ReferenceRun::Ending::broken;
    }
    require(ending == expected.ending, "the script ends as the reference says");
    require(entries == expected.entries, "every entry returned is the reference's");

    const auto& waits = host.screens_at_waits();
    require(waits.size() == expected.waits.size() + waits_after_end,
            "the editor waits exactly when the reference does");
    for (std::size_t w = 0; w < expected.waits.size(); ++w) {
        check_waiting_screen(waits[w], starts[expected.waits[w].entry], expected.waits[w]);
    }

    std::string entries_written;  // what stream mode must have written
    for (const std::string& entry : entries) entries_written += entry + "\r\n";
    std::string output_without_bells;
    int bells = 0;
    for (const char c : host.output()) {
        if (c == '\a') {
            ++bells;
        } else {
            output_without_bells += c;
        }
    }
    require(bells == expected.bells, "the bell sounds as often as the reference rings it");
    if (console.mode() == OutputMode::screen) {
        require(output_without_bells.empty(), "on the screen only the bell goes to standard output");
    } else {
        require(output_without_bells.starts_with(entries_written), "stream mode writes each entry once, as returned");
    }
    return 0;
}
