#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace calcola {

// Appends a terminfo string capability with its numeric parameters put in,
// as the terminfo language for parameterized strings says: the stack of %p,
// %{}, %'c', the variables, arithmetic, comparisons and %? %t %e %;, with
// %d, %o, %x, %X and %c (printf flags, width and precision allowed) for the
// output, %i for 1-based rows and columns. Padding ($<...>) is left out: the
// program sends no delays. A %s or %l has no string to work on and gives
// nothing or 0. Pure; appends at most largest_expansion(capability) bytes.
void append_expanded(std::string& out, std::string_view capability, std::initializer_list<int> parameters = {});

// The most bytes that append_expanded appends for this capability, whatever
// the parameters.
std::size_t largest_expansion(std::string_view capability);

}  // namespace calcola
