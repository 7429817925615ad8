#pragma once

namespace calcola {

// Sizes of the evaluation for a request of N decimals. Both are exact for
// every finite N: the logarithms are of whole numbers from 1 on and every
// sum stays finite, so no step of the numeric model can fail here.

// The smallest K >= 1 with log10(K!) > N + 7, the sum of ln(k) / ln(10)
// formed term by term in doubles: the series for e cut after 1/K! then errs
// by less than 10^-(N+7). At most 13527 for requests below 50000, the
// largest the dialogue lets through.
double term_count(double requested_decimals);
// The index of the last group computed: ceil(N / 7) + 2.
double group_count(double requested_decimals);

}  // namespace calcola
