#include "calculator/sizing.hpp"

#include "calculator/fixed_values.hpp"
#include "console/numeric.hpp"

namespace calcola {

double term_count(double requested_decimals) {
    const double ln_10 = natural_log(10).value;
    double terms = 0;
    double log_sum = 0;
    do {
        terms = terms + 1;
        log_sum = log_sum + natural_log(terms).value / ln_10;
    } while (compare_numbers(requested_decimals + 7, log_sum) != Comparison::less);
    return terms;
}

double group_count(double requested_decimals) {
    double groups = floor_of((requested_decimals + fixed::group_width) / fixed::group_width) + 1;
    const double sevenths = requested_decimals / fixed::group_width;
    if (compare_numbers(floor_of(sevenths), sevenths) != Comparison::equal) groups = groups + 1;
    return groups;
}

}  // namespace calcola
