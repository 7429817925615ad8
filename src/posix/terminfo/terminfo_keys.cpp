/*
 * Turns a terminfo entry into pairs of byte sequence and key event, by asking the entry for each
 * capability named in a fixed table. The overload that takes a name reads the entry for that one
 * call and leaves the lookup to the other. The result keeps the table's order and skips what the
 * entry lacks, so an entry that was not found gives an empty list.
 */
#include "posix/terminfo/terminfo_keys.hpp"

#include <cstdint>

#include "posix/terminfo/terminfo_entry.hpp"

namespace calcola {

namespace {

namespace kc = key_code;

struct CapabilityKey {
    const char* capability;
    KeyEvent key;
};

// The function keys beyond kf12 are left out: their numbering for Shift, Ctrl
// and Alt differs from one terminal to the next.
const CapabilityKey capability_keys[] = {
    {"kf1", KeyEvent::extended(kc::f1)},          {"kf2", KeyEvent::extended(kc::f1 + 1)},
    {"kf3", KeyEvent::extended(kc::f1 + 2)},      {"kf4", KeyEvent::extended(kc::f1 + 3)},
    {"kf5", KeyEvent::extended(kc::f1 + 4)},      {"kf6", KeyEvent::extended(kc::f1 + 5)},
    {"kf7", KeyEvent::extended(kc::f1 + 6)},      {"kf8", KeyEvent::extended(kc::f1 + 7)},
    {"kf9", KeyEvent::extended(kc::f1 + 8)},      {"kf10", KeyEvent::extended(kc::f1 + 9)},
    {"kf11", KeyEvent::extended(kc::f11)},        {"kf12", KeyEvent::extended(kc::f12)},
    {"khome", KeyEvent::extended(kc::home)},      {"kcuu1", KeyEvent::extended(kc::up)},
    {"kpp", KeyEvent::extended(kc::page_up)},     {"kcub1", KeyEvent::extended(kc::left)},
    {"kcuf1", KeyEvent::extended(kc::right)},     {"kend", KeyEvent::extended(kc::end)},
    {"kcud1", KeyEvent::extended(kc::down)},      {"knp", KeyEvent::extended(kc::page_down)},
    {"kich1", KeyEvent::extended(kc::insert)},    {"kdch1", KeyEvent::extended(kc::del)},
    {"kcbt", KeyEvent::extended(kc::shift_tab)},  {"kent", KeyEvent::character('\r')},
    {"kLFT5", KeyEvent::extended(kc::ctrl_left)}, {"kRIT5", KeyEvent::extended(kc::ctrl_right)},
    {"kEND5", KeyEvent::extended(kc::ctrl_end)},  {"kNXT5", KeyEvent::extended(kc::ctrl_page_down)},
    {"kHOM5", KeyEvent::extended(kc::ctrl_home)}, {"kPRV5", KeyEvent::extended(kc::ctrl_page_up)},
};

}  // namespace

std::vector<KeySequence> terminfo_key_sequences(const char* terminal_name) {
    // The temporary entry lives until the whole expression is done, so it is still open during the
    // lookup, and its destructor restores the terminfo state before the caller goes on.
    return terminfo_key_sequences(TerminfoEntry(terminal_name));
}

std::vector<KeySequence> terminfo_key_sequences(const TerminfoEntry& entry) {
    std::vector<KeySequence> sequences;
    for (const CapabilityKey& key : capability_keys) {
        // An empty string comes back as null too, so no sequence of length zero is added. Two
        // capabilities with the same string both stay in the list, in table order.
        if (const char* value = entry.string_capability(key.capability)) sequences.push_back({value, key.key});
    }
    return sequences;
}

}  // namespace calcola
