#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "console/screen.hpp"

namespace calcola {

// Finds the rows that have left the top of the text window between two looks
// at the screen. The window scrolls only by moving its rows up one at a time,
// so the rows that left are the top rows of the screen as it was last seen,
// one for each scroll counted since. The run time lets its host look before
// every row end that may scroll (Host::leaving_row) and the line editor's
// wraps come between two presents, so no row leaves unseen.
class ScrolledRows {
  public:
    // Calls keep(cells) for each row that has left since the last look,
    // oldest first, then remembers this screen.
    template <typename Keep>
    void look(const Screen& screen, Keep&& keep) {
        const std::uint64_t scrolls = screen.window_scrolls() - seen_.window_scrolls();
        const int left = static_cast<int>(std::min<std::uint64_t>(scrolls, window_rows));
        for (int row = 1; row <= left; ++row) keep(seen_.row_cells(row));
        seen_ = screen;
    }

  private:
    Screen seen_;
};

}  // namespace calcola
