#include "console/entries.hpp"

#include "console/entry_conversion.hpp"
#include "console/runtime.hpp"
#include "console/texts.hpp"

namespace calcola {
namespace {

// Shows the prompt, edits an entry and ends its row, on the screen and, in
// stream mode, on standard output too.
std::string prompt_and_edit(Runtime& runtime, std::string_view prompt, CodeLocation call_site) {
    Console& console = runtime.console;
    console.put_bytes(prompt);
    console.put_bytes(text::entry_question);
    std::string entry = runtime.editor.edit_line(call_site);
    console.newline();
    // The echo went to the screen model: it moves to a new row as well.
    if (console.mode() == OutputMode::stream) console.screen().newline();
    return entry;
}

void refuse(Console& console, EntryVerdict verdict) {
    if (const int error = error_before_redo(verdict); error != 0) {
        console.newline();
        console.put_bytes(error_text(error));
    }
    console.newline();
    console.put_bytes(text::redo_from_start);
    console.newline();
}

template <typename Conversion>
auto read_entry(Runtime& runtime, std::string_view prompt, CodeLocation call_site, Conversion convert) {
    for (;;) {
        auto converted = convert(prompt_and_edit(runtime, prompt, call_site));
        if (converted.verdict == EntryVerdict::accepted) return converted;
        refuse(runtime.console, converted.verdict);
    }
}

}  // namespace

double input_number(Runtime& runtime, std::string_view prompt, CodeLocation call_site) {
    return read_entry(runtime, prompt, call_site, convert_number_entry).value;
}

std::string input_text(Runtime& runtime, std::string_view prompt, CodeLocation call_site) {
    return read_entry(runtime, prompt, call_site, convert_text_entry).text;
}

}  // namespace calcola
