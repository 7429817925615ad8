#pragma once

#include <cstdio>
#include <cstdlib>

namespace calcola::fuzz {

// Stops the run when a property that must hold for every input does not:
// libFuzzer then keeps the input that broke it.
inline void require(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "invariant broken: %s\n", property);
    std::abort();
}

}  // namespace calcola::fuzz
