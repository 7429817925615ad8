// The whole program over a scripted host: the fuzz bytes as a redirected
// standard input or as key bursts at the console, and the screen or a
// redirected standard output. Whatever
// comes in, the program ends with status 0 (unless, at the console, the keys
// run out while it waits), hands the terminal back, keeps the cursor on the
// screen, and writes to standard output only its own text, line ends of CR
// LF, bells, and the bytes the user typed into an entry.
//
// With both streams redirected the whole dialogue is held against what it
// must be: the title, each prompt with the bells and the entry the reference
// editor makes of the bytes, "Redo from start" exactly where the conversion
// refuses, the message for a request of 50000 or more, the offer above
// 2500; then the header showing the request, the digits equal to the decimals of e
// computed here in another way, one group for each of M - 2 (or the first
// alone), the pauses after every 350th group when the answer is 123, and
// the count (M - 2) x 7.
//
// The cap: a run of a large request costs tens of milliseconds under the
// sanitizers (the evaluation grows with the square of the request, and
// thousands of groups are laid out), which slows the fuzzing about thirty
// times once such inputs fill the corpus. This host refuses digit arrays of
// more than 450 elements, so requests above about 3100 decimals end with
// "Out of memory" at once; every smaller one, including the paged display
// above 2500, runs in full. With bit 2 of the first byte set the cap is
// 1100 elements (about 7700 decimals): the evaluation then runs on several
// threads and the paged display makes three pauses. The largest requests
// are run end to end by the tests.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "calculator/calculator.hpp"
#include "console/entry_conversion.hpp"
#include "console/number_text.hpp"
#include "e_digits.hpp"
#include "invariant.hpp"
#include "key_script.hpp"
#include "reference_run.hpp"
#include "scripted/scripted_host.hpp"
#include "scripted/scripted_workers.hpp"

namespace {

using calcola::fuzz::require;
using namespace calcola;

constexpr std::size_t usual_digit_array = 450;
constexpr std::size_t large_digit_array = 1100;

class CappedHost : public ScriptedHost {
  public:
    CappedHost(bool input_console, bool output_console, std::size_t largest)
        : ScriptedHost(input_console, output_console), largest_(largest) {}
    CStorage<double> allocate_doubles(std::size_t count) override {
        if (count > largest_) return nullptr;
        return ScriptedHost::allocate_doubles(count);
    }

  private:
    std::size_t largest_;
};

const std::string& e_table() {
    static const std::string decimals = calcola::fuzz::e_decimals(7 * large_digit_array + 14);
    return decimals;
}

constexpr std::string_view title = " ---------- NUMERO DI EULERO e CON TUTTI I DECIMALI ESATTI DESIDERATI ---------";
constexpr std::string_view request_prompt = "quante cfre decimali esatte vuoi per il  NUMERO e ";
constexpr std::string_view pause_message = "per vedere il successivo gruppo di cifre premere tasto Invio";
constexpr std::string_view header_start = "VALORE DEL NUMERO e con almeno";
constexpr std::string_view header_end = "CIFRE DECIMALI ESATTE DOPO LA VIRGOLA:";
constexpr std::string_view count_label = "N\xF8 DI DECIMALI ESATTI DI e:";

std::string refusal(EntryVerdict verdict) {
    std::string text;
    if (verdict == EntryVerdict::overflow) text += "\r\nOverflow";
    if (verdict == EntryVerdict::type_mismatch) text += "\r\nType mismatch";
    return text + "\r\nRedo from start\r\n";
}

// The dialogue before the evaluation, from the reference's entries: what
// standard output must begin with, the request and the answer taken; none
// when the entries run out first.
struct ExpectedStart {
    std::string output;
    double request = 0;
    std::string answer;
    std::size_t input_used = 0;  // the bytes the entries took; the rest are keys for the waits
    bool complete = false;
};

ExpectedStart expected_start(const calcola::fuzz::ReferenceRun& run) {
    ExpectedStart start;
    std::string& out = start.output;
    out = "\r\n" + std::string(title) + "\r\n\r\n";
    int bells = 0;
    std::size_t n = 0;
    const auto entry_line = [&](std::string_view prompt) {
        out += std::string(prompt) + "? ";
        out.append(static_cast<std::size_t>(run.bells_at_entries[n] - bells), '\a');
        bells = run.bells_at_entries[n];
        out += run.entries[n] + "\r\n";
        return run.entries[n++];
    };
    bool have_request = false;
    while (!have_request && n < run.entries.size()) {
        const NumberEntry request = convert_number_entry(entry_line(request_prompt));
        if (request.verdict != EntryVerdict::accepted) {
            out += refusal(request.verdict);
        } else if (request.value >= 50000) {
            out += " valore troppo grande:il valore deve essere < 50000.  RIDIGITA \r\n";
        } else {
            start.request = request.value;
            have_request = true;
        }
    }
    if (!have_request) return start;
    if (start.request > 2500) {
        out += " Se vuoi visualizzare  il valore di e a gruppi successivi di cifre scrivi 123\r\n";
        out += " Se invece vuoi vedere scorrere tutte le sue cifre  batti tasto Invio\r\n";
        bool have_answer = false;
        while (!have_answer && n < run.entries.size()) {
            const TextEntry answer = convert_text_entry(entry_line(" "));
            if (answer.verdict == EntryVerdict::accepted) {
                start.answer = answer.text;
                have_answer = true;
            } else {
                out += refusal(answer.verdict);
            }
        }
        if (!have_answer) return start;
        out += "ATTENDERE, PREGO\r\n";
    }
    out += "\r\n\r\n\r\n";
    start.input_used = run.entry_ends[n - 1];
    start.complete = true;
    return start;
}

// M for the request N, by the written rule.
double group_count_of(double request) {
    double groups = std::floor((request + 7) / 7) + 1;
    if (std::floor(request / 7) != request / 7) groups += 1;
    return groups;
}

// The digits shown between `from` and `to`, the blanks and row ends between
// the groups left out, and the pause messages among them counted.
struct ShownDigits {
    std::string digits;
    long pauses = 0;
};

ShownDigits digits_and_pauses(const std::string& output, std::size_t from, std::size_t to) {
    ShownDigits shown;
    for (std::size_t i = from; i < to;) {
        if (output.compare(i, pause_message.size(), pause_message) == 0) {
            ++shown.pauses;
            i += pause_message.size();
        } else if (output[i] == '\r' || output[i] == '\n' || output[i] == ' ') {
            ++i;
        } else {
            shown.digits += output[i++];
        }
    }
    return shown;
}

// Standard output from the header on: the request shown, the digits of e,
// the pauses and the count.
void check_results(const std::string& output, const ExpectedStart& start, std::size_t cap, std::size_t keys) {
    const double groups = group_count_of(start.request);
    if (start.request < 0 || groups + 2 > static_cast<double>(cap))
        return;  // not the reader's to say, or refused storage
    std::size_t at = start.output.size();
    const std::string header = std::string(header_start) + number_text(start.request) + " ";
    require(output.compare(at, header.size(), header) == 0, "the header shows the request");
    at += header.size();
    if (output.compare(at, 2, "\r\n") == 0) at += 2;  // the fit rule may move the rest to a row of its own
    const std::string header_rest = std::string(header_end) + "\r\n\r\n  e = 2. ";
    require(output.compare(at, header_rest.size(), header_rest) == 0, "the header ends and the digits begin");
    at += header_rest.size();

    // A pause takes one byte of what follows the entries; when there are
    // none left, the program ends there as its normal end does.
    const long stops = start.answer == "123" ? (static_cast<long>(groups) - 1) / 350 : 0;
    if (stops > static_cast<long>(keys)) {
        require(output.ends_with(std::string(pause_message) + "\r\n"), "the input ends the program at a pause");
        const auto [digits, pauses] = digits_and_pauses(output, at, output.size());
        require(pauses == static_cast<long>(keys) + 1, "each pause takes one byte of the input");
        require(digits.size() == static_cast<std::size_t>(349 + 350 * keys) * 7,
                "the pauses fall after every 350th group");
        require(digits == e_table().substr(0, digits.size()), "the digits shown are the decimals of e");
        return;
    }
    const std::size_t digits_end = output.find("\r\n\r\n" + std::string(count_label), at);
    require(digits_end != std::string::npos, "the count follows the digits");
    const auto [digits, pauses] = digits_and_pauses(output, at, digits_end);
    const long shown_groups = std::max(1L, static_cast<long>(groups) - 2);
    require(digits.size() == static_cast<std::size_t>(shown_groups) * 7, "one group of seven digits for each of M - 2");
    require(digits == e_table().substr(0, digits.size()), "the digits shown are the decimals of e");
    const long expected_pauses = start.answer == "123" ? (static_cast<long>(groups) - 1) / 350 : 0;
    require(pauses == expected_pauses, "the paged display pauses after every 350th group");
    const std::string count = std::string(count_label) + number_text((groups - 2) * 7) + " \r\n";
    require(output.compare(digits_end + 4, count.size(), count) == 0, "the count is (M - 2) x 7");
}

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
        if (byte == '\r')
            require(i + 1 < output.size() && output[i + 1] == '\n', "a carriage return ends a line with a line feed");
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
        require(screen.column_counter() >= 1 && screen.column_counter() <= row_full,
                "the column counter stays on the row");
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
    const std::size_t cap = (data[0] & 4) != 0 ? large_digit_array : usual_digit_array;
    const std::span<const std::uint8_t> script(data + 1, size - 1);

    CappedHost host(keys_at_console, output_console, cap);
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
        ScriptedCompute compute;
        require(run_program(host, compute) == 0, "the program ends with status 0");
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
    if (!keys_at_console && !output_console) {
        const ExpectedStart start = expected_start(calcola::fuzz::reference_stream_run(script, 1'000'000));
        if (start.complete) {
            require(host.output().starts_with(start.output), "the dialogue is the reference's, refusals and all");
            check_results(host.output(), start, cap, script.size() - start.input_used);
        } else {
            require(host.output().starts_with(start.output.substr(0, start.output.rfind("\r\n") + 2)) ||
                        host.output().empty(),
                    "the dialogue is the reference's until the input ends");
        }
    }
    return 0;
}
