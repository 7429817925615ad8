#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace calcola::fuzz {

// The first `count` decimals of e, from the series summed in whole numbers
// of base 10^9 with guard digits: a way of its own, apart from the
// program's spigot in doubles.
inline std::string e_decimals(std::size_t count) {
    constexpr std::uint64_t base = 1'000'000'000;
    const std::size_t limbs = (count + 30) / 9 + 1;
    std::vector<std::uint64_t> term(limbs, 0), sum(limbs, 0);  // fractions: limb 0 is the first 9 decimals
    std::uint64_t term_whole = 1;
    for (std::uint64_t k = 1;; ++k) {
        std::uint64_t remainder = term_whole % k;
        term_whole /= k;
        bool zero = term_whole == 0;
        for (std::size_t i = 0; i < limbs; ++i) {
            const std::uint64_t dividend = remainder * base + term[i];
            term[i] = dividend / k;
            remainder = dividend % k;
            zero = zero && term[i] == 0;
        }
        if (zero) break;
        std::uint64_t carry = 0;
        for (std::size_t i = limbs; i-- > 0;) {
            const std::uint64_t total = sum[i] + term[i] + carry;
            sum[i] = total % base;
            carry = total / base;
        }
    }
    std::string digits;
    char limb[16];
    for (const std::uint64_t value : sum) {
        std::snprintf(limb, sizeof limb, "%09llu", static_cast<unsigned long long>(value));
        digits += limb;
    }
    digits.resize(count);
    return digits;
}

}  // namespace calcola::fuzz
