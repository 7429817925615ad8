#pragma once

#include <array>
#include <string>

namespace calcola {

// The bytes the terminal shows for each cell byte: a glyph, never a control.
using GlyphTable = std::array<std::string, 256>;

}  // namespace calcola
