// The conversion step of an entry, pure and as the entry operations show it:
// scan_text from every position, the conversion of whole entries to a number
// or a text, and input_number / input_text on redirected streams, whose
// output must be the echo and then nothing, or exactly the refusal. The
// fuzz bytes go to input_number and input_text raw, control bytes and all:
// the reference editor says which entries they make, and the dialogue
// written is the prompt, the bells, each entry and its refusal until one is
// accepted, or the break.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "console/entries.hpp"
#include "console/entry_conversion.hpp"
#include "console/runtime.hpp"
#include "console/scan_text.hpp"
#include "decimal_checks.hpp"
#include "invariant.hpp"
#include "reference_run.hpp"
#include "scripted/scripted_host.hpp"

namespace {

using calcola::fuzz::require;
using namespace calcola;

constexpr std::string_view prompt = "N";
constexpr CodeLocation call_site{1, 0x50};

void check_text_scan(std::string_view entry, std::size_t position) {
    const TextScan scan = scan_text(entry, position);
    require(scan.end >= position && scan.end <= entry.size(), "the text scan ends inside the entry");
    require(scan.text.size() <= entry.size() - position, "a text is never longer than what it was read from");
    require(entry.substr(position, scan.end - position).find(scan.text) != std::string_view::npos,
            "a text is a run of the bytes it was read from");
    const bool quoted = position < entry.size() && entry[position] == '"';
    if (quoted) {
        require(scan.text.find('"') == std::string::npos, "a quoted text holds no quote");
    } else {
        require(scan.text.find(',') == std::string::npos, "an unquoted text stops at a comma");
        require(scan.text.empty() || scan.text.back() != ' ', "an unquoted text loses its trailing blanks");
    }
}

std::string refusal(EntryVerdict verdict) {
    std::string text;
    if (verdict == EntryVerdict::overflow) text += "\r\nOverflow";
    if (verdict == EntryVerdict::type_mismatch) text += "\r\nType mismatch";
    return text + "\r\nRedo from start\r\n";
}

// The entry as read from a redirected standard input: bytes that edit or end
// an entry are left out, and an entry holds at most 255 bytes.
std::string typed_entry(std::string_view bytes) {
    std::string entry;
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 32 && entry.size() < 255) entry += c;
    }
    return entry;
}

// The dialogue that the reference's entries make, each converted by
// `verdict_of` until one is accepted; the index of that one, or none when
// the reference broke off first.
template <typename VerdictOf>
std::pair<std::string, std::optional<std::size_t>> expected_dialogue(const calcola::fuzz::ReferenceRun& run,
                                                                     VerdictOf verdict_of) {
    std::string expected;
    int bells = 0;
    for (std::size_t n = 0; n < run.entries.size(); ++n) {
        expected += std::string(prompt) + "? ";
        expected.append(static_cast<std::size_t>(run.bells_at_entries[n] - bells), '\a');
        bells = run.bells_at_entries[n];
        expected += run.entries[n] + "\r\n";
        const EntryVerdict verdict = verdict_of(run.entries[n]);
        if (verdict == EntryVerdict::accepted) return {expected, n};
        expected += refusal(verdict);
    }
    return {expected, std::nullopt};
}

// `bytes` as they are, then an entry that ends any entry they leave open
// and one that is always accepted.
std::string raw_dialogue_input(std::string_view bytes, std::string_view accepted) {
    return std::string(bytes) + "\r" + std::string(accepted) + "\r";
}

void check_input_number(std::string_view bytes) {
    const std::string input = raw_dialogue_input(bytes, "0");
    ScriptedHost host(false, false);
    host.feed_input(input);
    const auto run = calcola::fuzz::reference_stream_run(
        std::span(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()), 1'000'000);
    const auto [expected, accepted] =
        expected_dialogue(run, [](const std::string& entry) { return convert_number_entry(entry).verdict; });
    Runtime runtime(host);
    try {
        const double value = input_number(runtime, prompt, call_site);
        require(accepted.has_value(), "input_number returns only where the reference accepts an entry");
        require(host.output() == expected, "a number entry is echoed once and refused exactly as its conversion says");
        require(value == convert_number_entry(run.entries[*accepted]).value,
                "input_number returns the value of the entry accepted");
    } catch (const ProgramEnd&) {
        require(run.ending == calcola::fuzz::ReferenceRun::Ending::broken && !accepted,
                "input_number ends the program only where the reference breaks");
        require(host.output().starts_with(expected), "the dialogue before the break is as the reference says");
    }
}

void check_input_text(std::string_view bytes) {
    const std::string input = raw_dialogue_input(bytes, "");
    ScriptedHost host(false, false);
    host.feed_input(input);
    const auto run = calcola::fuzz::reference_stream_run(
        std::span(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()), 1'000'000);
    const auto [expected, accepted] =
        expected_dialogue(run, [](const std::string& entry) { return convert_text_entry(entry).verdict; });
    Runtime runtime(host);
    try {
        const std::string value = input_text(runtime, prompt, call_site);
        require(accepted.has_value(), "input_text returns only where the reference accepts an entry");
        require(host.output() == expected, "a text entry is echoed once and refused exactly as its conversion says");
        require(value == convert_text_entry(run.entries[*accepted]).text, "input_text returns the text accepted");
    } catch (const ProgramEnd&) {
        require(run.ending == calcola::fuzz::ReferenceRun::Ending::broken && !accepted,
                "input_text ends the program only where the reference breaks");
        require(host.output().starts_with(expected), "the dialogue before the break is as the reference says");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (std::size_t position = 0; position <= bytes.size(); ++position) check_text_scan(bytes, position);

    const TextEntry text = convert_text_entry(bytes);
    require(text.verdict == EntryVerdict::accepted || text.verdict == EntryVerdict::redo,
            "a text is accepted or refused, never an error");
    require(text.verdict == EntryVerdict::accepted || text.text.empty(), "a refused text gives nothing");
    require(text.text.size() <= bytes.size(), "a text is never longer than its entry");
    const NumberEntry number = convert_number_entry(bytes);
    require(number.verdict == EntryVerdict::accepted || number.value == 0, "a refused number gives 0");

    check_input_number(bytes);
    check_input_text(bytes);
    const std::string entry = typed_entry(bytes);
    check_input_number(entry);
    check_input_text(entry);
    const std::string decimal = calcola::fuzz::decimal_entry_from(bytes);
    calcola::fuzz::check_decimal_entry(decimal, size > 0 ? data[0] : 0);
    check_input_number(decimal);
    return 0;
}
