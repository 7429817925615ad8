#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "key_script.hpp"
#include "reference_editor.hpp"

namespace calcola::fuzz {

// What the reference editor makes of a whole script of entries, one after
// the other: the state at every wait for the next burst, the entries
// returned, and how the script ended.
struct ReferenceRun {
    struct Wait {
        std::string text;
        std::size_t cursor;
        bool insert_mode;
        bool legend;
        std::size_t entry;  // which entry was being edited
    };
    enum class Ending { entries_done, keys_ran_out, broken, input_ended };

    std::vector<Wait> waits;
    std::vector<std::string> entries;
    std::vector<int> bells_at_entries;    // the bells rung before each entry ended
    std::vector<std::size_t> entry_ends;  // redirected input: where the bytes after each entry begin
    int bells = 0;
    Ending ending = Ending::entries_done;
};

namespace detail {

inline ReferenceRun::Wait wait_state(const ReferenceEditor& editor, std::size_t entry) {
    return {editor.text(), editor.cursor(), editor.insert_mode(), editor.legend(), entry};
}

inline void record_outcome(ReferenceRun& run, ReferenceEditor& editor, ReferenceEditor::Outcome outcome) {
    if (outcome == ReferenceEditor::Outcome::finished) {
        run.entries.push_back(editor.text());
        run.bells_at_entries.push_back(editor.bells());
    }
    if (outcome != ReferenceEditor::Outcome::editing) editor.start();
}

}  // namespace detail

// Keys at the console in bursts: the editor waits when the burst it reads
// from is used up (and, at the start, when the first burst is empty).
inline ReferenceRun reference_console_run(const KeyBursts& bursts, std::size_t max_entries) {
    ReferenceRun run;
    ReferenceEditor editor;
    editor.start();
    std::size_t burst = 0;
    std::size_t next = 0;
    while (run.entries.size() < max_entries) {
        if (next == bursts[burst].size()) {
            editor.flush();
            run.waits.push_back(detail::wait_state(editor, run.entries.size()));
            do {
                if (++burst == bursts.size()) {
                    run.ending = ReferenceRun::Ending::keys_ran_out;
                    run.bells = editor.bells();
                    return run;
                }
            } while (bursts[burst].empty());
            next = 0;
        }
        const ReferenceEditor::Outcome outcome = editor.key(bursts[burst][next++]);
        detail::record_outcome(run, editor, outcome);
        if (outcome == ReferenceEditor::Outcome::broken) {
            run.ending = ReferenceRun::Ending::broken;
            break;
        }
    }
    run.bells = editor.bells();
    return run;
}

// A redirected standard input: every byte a character, line feeds passed
// over, the byte 0 entered as 254; groups end only at 16 bytes, before a
// byte that is not entered, and at the end of the input.
inline ReferenceRun reference_stream_run(std::span<const std::uint8_t> bytes, std::size_t max_entries) {
    ReferenceRun run;
    ReferenceEditor editor;
    editor.start();
    std::size_t next = 0;
    while (run.entries.size() < max_entries) {
        if (next == bytes.size()) {
            editor.flush();  // what was gathered is entered before the end is reported
            run.ending = ReferenceRun::Ending::input_ended;
            break;
        }
        const std::uint8_t byte = bytes[next++];
        if (byte == '\n') continue;
        const ReferenceEditor::Outcome outcome = editor.key(KeyEvent::character(byte == 0 ? 254 : byte));
        detail::record_outcome(run, editor, outcome);
        if (outcome == ReferenceEditor::Outcome::finished) run.entry_ends.push_back(next);
        if (outcome == ReferenceEditor::Outcome::broken) {
            run.ending = ReferenceRun::Ending::broken;
            break;
        }
    }
    run.bells = editor.bells();
    return run;
}

}  // namespace calcola::fuzz
