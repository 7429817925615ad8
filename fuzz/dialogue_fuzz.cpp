// The whole program over a scripted host: the fuzz bytes as a redirected
// standard input or as key bursts at the console, and the screen or a
// redirected standard output. Whatever
// comes in, the program ends with status 0 (unless, at the console, the keys
// run out while it waits), hands the terminal back, keeps the cursor on the
// screen, and writes to standard output only its own text, line ends of CR
// LF, bells, and the bytes the user typed into an entry.
//
// The cap: a run of a large request costs tens of milliseconds under the
// sanitizers (the evaluation grows with the square of the request, and
// thousands of groups are laid out), which slows the fuzzing about thirty
// times once such inputs fill the corpus. This host refuses digit arrays of
// more than 450 elements, so requests above about 3100 decimals end with
// "Out of memory" at once; every smaller one, including the paged display
// above 2500, runs in full. The largest requests are run end to end by the
// tests.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "calculator/calculator.hpp"
#include "host/scripted_host.hpp"
#include "invariant.hpp"
#include "key_script.hpp"

namespace {

using calcola::fuzz::require;
using namespace calcola;

constexpr std::size_t largest_digit_array = 450;

class CappedHost : public ScriptedHost {
  public:
    using ScriptedHost::ScriptedHost;
    CStorage<double> allocate_doubles(std::size_t count) override {
        if (count > largest_digit_array) return nullptr;
        return ScriptedHost::allocate_doubles(count);
    }
};

// The control characters that an entry takes in as typed; all others edit
// it, end it or ring the bell.
constexpr bool entered_control(std::uint8_t byte) {
    constexpr std::array<std::uint8_t, 11> entered = {1, 4, 15, 16, 17, 19, 22, 23, 24, 25, 26};
    for (const std::uint8_t c : entered) {
        if (byte == c) return true;
    }
    return false;
}

using ByteCounts = std::array<std::size_t, 256>;

ByteCounts count_bytes(std::span<const std::uint8_t> bytes) {
    ByteCounts counts{};
    for (const std::uint8_t byte : bytes) ++counts[byte];
    return counts;
}

void check_stream_output(const std::string& output, const ByteCounts& typed) {
    ByteCounts written{};
    for (std::size_t i = 0; i < output.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(output[i]);
        ++written[byte];
        if (byte == '\r') require(i + 1 < output.size() && output[i + 1] == '\n', "a carriage return ends a line with a line feed");
        if (byte == '\n') require(i > 0 && output[i - 1] == '\r', "a line feed only follows a carriage return");
        if (byte < 32 && byte != '\r' && byte != '\n' && byte != '\a') {
            require(entered_control(byte), "no control byte is written but those an entry holds");
        }
    }
    for (int byte = 1; byte < 32; ++byte) {
        if (entered_control(static_cast<std::uint8_t>(byte))) {
            require(written[byte] <= typed[byte], "a control byte is written only as often as it was typed");
        }
    }
}

void check_screens(const CappedHost& host) {
    for (const Screen& screen : host.screens_at_waits()) {
        require(screen.cursor_row() >= 1 && screen.cursor_row() <= window_rows, "the cursor stays in the text window");
        require(screen.column_counter() >= 1 && screen.column_counter() <= row_full, "the column counter stays on the row");
        if (screen.cursor_shape() != CursorShape::hidden) {
            require(screen.column_counter() <= screen_width, "a visible cursor stands on a cell");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // Byte 0: bit 0 set for keys at the console (else the rest is standard
    // input), bit 1 set for a redirected standard output.
    const bool keys_at_console = (data[0] & 1) != 0;
    const bool output_console = (data[0] & 2) == 0;
    const std::span<const std::uint8_t> script(data + 1, size - 1);

    CappedHost host(keys_at_console, output_console);
    ByteCounts typed{};
    if (keys_at_console) {
        for (auto& burst : calcola::fuzz::key_bursts(script)) {
            for (const KeyEvent& key : burst) {
                if (key.kind == KeyKind::character) ++typed[key.code];
            }
            host.type(std::move(burst));
        }
    } else {
        host.feed_input(std::string(script.begin(), script.end()));
        typed = count_bytes(script);
    }

    bool ended = false;
    try {
        require(run_program(host) == 0, "the program ends with status 0");
        ended = true;
    } catch (const ScriptedHost::ScriptExhausted&) {
        require(keys_at_console, "redirected input always brings the program to its end");
    }
    if (ended) require(host.handed_back(), "the terminal is handed back at the end");
    check_screens(host);
    if (output_console) {
        require(host.output().find_first_not_of('\a') == std::string::npos,
                "on the screen only the bell goes to standard output");
    } else {
        check_stream_output(host.output(), typed);
    }
    return 0;
}
