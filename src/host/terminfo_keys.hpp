#pragma once
// Provisional stand-in; replaced by the key decoder branch.
#include <vector>
#include "host/key_decoder.hpp"
namespace calcola {
inline std::vector<KeySequence> terminfo_key_sequences(const char*) { return {}; }
}  // namespace calcola
