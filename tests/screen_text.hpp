#pragma once

#include <string>

#include "console/screen.hpp"

namespace calcola::test_support {

// A row of the screen as text, blanks at its end removed.
inline std::string row_text(const Screen& screen, int row) {
    std::string text;
    for (int column = 1; column <= screen_width; ++column) text += static_cast<char>(screen.cell(row, column));
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace calcola::test_support
