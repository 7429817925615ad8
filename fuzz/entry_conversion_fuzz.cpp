// The conversion step of an entry, pure and as the entry operations show it:
// scan_text from every position, the conversion of whole entries to a number
// or a text, and input_number / input_text on redirected streams, whose
// output must be the echo and then nothing, or exactly the refusal.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/entries.hpp"
#include "console/entry_conversion.hpp"
#include "console/runtime.hpp"
#include "console/scan_text.hpp"
#include "host/scripted_host.hpp"
#include "invariant.hpp"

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

// What the entry operations write for `entry` on redirected streams, when
// a refusal is followed by `fallback`, which is always accepted.
std::string expected_dialogue(const std::string& entry, EntryVerdict verdict, std::string_view fallback) {
    std::string expected = std::string(prompt) + "? " + entry + "\r\n";
    if (verdict == EntryVerdict::accepted) return expected;
    return expected + refusal(verdict) + std::string(prompt) + "? " + std::string(fallback) + "\r\n";
}

void check_input_number(const std::string& entry) {
    ScriptedHost host(false, false);
    host.feed_input(entry + "\r0\r");
    Runtime runtime(host);
    const double value = input_number(runtime, prompt, call_site);
    const NumberEntry converted = convert_number_entry(entry);
    require(host.output() == expected_dialogue(entry, converted.verdict, "0"),
            "a number entry is echoed once and refused exactly as its conversion says");
    require(value == converted.value, "input_number returns the converted value, or the next entry's");
}

void check_input_text(const std::string& entry) {
    ScriptedHost host(false, false);
    host.feed_input(entry + "\r\r");
    Runtime runtime(host);
    const std::string value = input_text(runtime, prompt, call_site);
    const TextEntry converted = convert_text_entry(entry);
    require(host.output() == expected_dialogue(entry, converted.verdict, ""),
            "a text entry is echoed once and refused exactly as its conversion says");
    require(value == converted.text, "input_text returns the converted text, or the next entry's");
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

    const std::string entry = typed_entry(bytes);
    check_input_number(entry);
    check_input_text(entry);
    return 0;
}
