/*
 * Unwraps error-carrying results into plain numbers, so callers can nest operations.
 */
#include "calculator/checked_math.hpp"

#include "console/termination.hpp"

namespace calcola {

double CheckedMath::value_of(Numeric result) const {
    if (result.error != 0) termination_.raise_error(result.error, step_);
    return result.value;
}

// The display's padding goes through here: 7 minus a 3-character text gives 4.
int CheckedMath::int16(double x) const {
    const Int16 result = to_int16(x);
    if (result.error != 0) termination_.raise_error(result.error, step_);
    return result.value;
}

}  // namespace calcola
