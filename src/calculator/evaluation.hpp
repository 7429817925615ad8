#pragma once

namespace calcola {

class DoubleArray;

// Runs the spigot over the digit array, element 1 preset to 1; M <= 0
// leaves only element 1 to change, which the array then holds.
void evaluate_e(DoubleArray& digits, int term_count, int group_count);

}  // namespace calcola
