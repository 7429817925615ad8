#pragma once

namespace calcola {

// Sizes of the evaluation for a request of N decimals. Both are exact for
// every finite N: the logarithms are of whole numbers from 1 on and every
// sum stays finite, so no step of the numeric model can fail here.

// The smallest K >= 1 with log10(K!) > N + 7 (fixed::tail_margin), the sum
// of ln(k) / ln(10) formed term by term in doubles: the series for e cut
// after 1/K! then errs by less than 10^-(N+7). At most 13527 for requests
// below 50000, the largest the dialogue lets through. The same K as
// term_count_by_sum for every N, found from an estimate of log10(K!) in a
// few logarithms instead of K of them; wherever the estimate comes too near
// N + 7 to decide, the sum decides.
double term_count(double requested_decimals);
// The definition itself: the sum formed term by term until it passes N + 7.
double term_count_by_sum(double requested_decimals);
// The index of the last group computed: ceil(N / 7) + 2.
double group_count(double requested_decimals);

}  // namespace calcola
