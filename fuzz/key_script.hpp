#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "console/key_event.hpp"

namespace calcola::fuzz {

// Fuzz bytes read as keys typed at the console, in bursts: a burst is typed
// at once (the keys wait while the program is busy), the next after the
// program has waited. Plain bytes are characters, so that typed text reads
// as itself in a seed:
//   0xFE          ends the burst
//   0xFF 0x00     Ctrl+Break
//   0xFF 0xFE/FF  the character 0xFE or 0xFF
//   0xFF k        the extended key k
//   0x00          Ctrl+2, as the keyboard delivers the byte 0
using KeyBursts = std::vector<std::vector<KeyEvent>>;

inline constexpr std::uint8_t burst_end = 0xFE;
inline constexpr std::uint8_t key_escape = 0xFF;

inline KeyBursts key_bursts(std::span<const std::uint8_t> bytes) {
    KeyBursts bursts(1);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint8_t byte = bytes[i];
        if (byte == burst_end) {
            bursts.emplace_back();
        } else if (byte == key_escape && i + 1 < bytes.size()) {
            const std::uint8_t next = bytes[++i];
            if (next == 0) {
                bursts.back().push_back(KeyEvent::ctrl_break());
            } else if (next >= burst_end) {
                bursts.back().push_back(KeyEvent::character(next));
            } else {
                bursts.back().push_back(KeyEvent::extended(next));
            }
        } else if (byte == 0) {
            bursts.back().push_back(KeyEvent::extended(key_code::ctrl_2));
        } else {
            bursts.back().push_back(KeyEvent::character(byte));
        }
    }
    return bursts;
}

}  // namespace calcola::fuzz
