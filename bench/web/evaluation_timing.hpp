#pragma once

namespace calcola {

// The one-thread evaluation of a request as the calculator sizes it, timed
// with `now_ms`, a clock in milliseconds: the median of `repetitions` runs
// (each on a fresh digit array, the integer part set), or a negative value
// when the digit array differs from the first run's in any bit or its first
// group is not e's. The same code runs natively and in the page, so that
// the two figures compare the same work.
double median_evaluation_ms(int requested, int repetitions, double (*now_ms)());

}  // namespace calcola

namespace calcola {

// Whether the fast evaluation (the widest path, one thread) leaves every bit
// of the digit array as the straight evaluation does for this request.
bool fast_evaluation_exact(double requested);

}  // namespace calcola
