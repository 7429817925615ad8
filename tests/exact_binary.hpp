#pragma once

// Exact big-integer arithmetic for the tests of the decimal conversions:
// a slow, plain model that shares no code and no integer width with the
// 64-bit arithmetic it checks.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace calcola::test_support {

// A natural number of any size: 32-bit limbs, least significant first, no
// leading zero limbs.
class BigNatural {
  public:
    BigNatural() = default;
    explicit BigNatural(std::uint64_t n) {
        while (n != 0) {
            limbs_.push_back(static_cast<std::uint32_t>(n));
            n >>= 32;
        }
    }

    static BigNatural power_of_two(int k) { return BigNatural(1).shifted_left(k); }
    static BigNatural power_of_ten(int n) {
        BigNatural result(1);
        for (int i = 0; i < n; ++i) result = result.times(BigNatural(10));
        return result;
    }

    bool is_zero() const { return limbs_.empty(); }

    int bit_length() const {
        if (limbs_.empty()) return 0;
        int bits = 32 * static_cast<int>(limbs_.size() - 1);
        for (std::uint32_t top = limbs_.back(); top != 0; top >>= 1) ++bits;
        return bits;
    }

    // Only for values below 2^64.
    std::uint64_t low_word() const {
        std::uint64_t n = 0;
        for (std::size_t i = std::min<std::size_t>(limbs_.size(), 2); i-- > 0;) n = n << 32 | limbs_[i];
        return n;
    }

    BigNatural times(const BigNatural& other) const {
        BigNatural product;
        product.limbs_.assign(limbs_.size() + other.limbs_.size(), 0);
        for (std::size_t i = 0; i < limbs_.size(); ++i) {
            std::uint64_t carry = 0;
            for (std::size_t j = 0; j < other.limbs_.size(); ++j) {
                const std::uint64_t cell = std::uint64_t{limbs_[i]} * other.limbs_[j] + product.limbs_[i + j] + carry;
                product.limbs_[i + j] = static_cast<std::uint32_t>(cell);
                carry = cell >> 32;
            }
            product.limbs_[i + other.limbs_.size()] = static_cast<std::uint32_t>(carry);
        }
        product.trim();
        return product;
    }

    BigNatural plus(const BigNatural& other) const {
        BigNatural sum;
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < std::max(limbs_.size(), other.limbs_.size()); ++i) {
            carry += std::uint64_t{limb(i)} + other.limb(i);
            sum.limbs_.push_back(static_cast<std::uint32_t>(carry));
            carry >>= 32;
        }
        sum.limbs_.push_back(static_cast<std::uint32_t>(carry));
        sum.trim();
        return sum;
    }

    BigNatural shifted_left(int k) const {
        BigNatural result;
        for (int bit = bit_length() - 1; bit >= 0; --bit) {
            if (test_bit(bit)) result.set_bit(bit + k);
        }
        return result;
    }

    BigNatural shifted_right(int k) const {
        BigNatural result;
        for (int bit = bit_length() - 1; bit >= k; --bit) {
            if (test_bit(bit)) result.set_bit(bit - k);
        }
        return result;
    }

    friend int compare(const BigNatural& a, const BigNatural& b) {
        if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
        for (std::size_t i = a.limbs_.size(); i-- > 0;) {
            if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
        }
        return 0;
    }

  private:
    std::uint32_t limb(std::size_t i) const { return i < limbs_.size() ? limbs_[i] : 0; }
    bool test_bit(int bit) const { return (limb(static_cast<std::size_t>(bit / 32)) >> (bit % 32) & 1) != 0; }
    void set_bit(int bit) {
        const auto index = static_cast<std::size_t>(bit / 32);
        if (limbs_.size() <= index) limbs_.resize(index + 1, 0);
        limbs_[index] |= std::uint32_t{1} << (bit % 32);
    }
    void trim() {
        while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
    }

    std::vector<std::uint32_t> limbs_;
};

// The binary number mantissa x 2^exponent.
struct ExactBinary {
    BigNatural mantissa;
    int exponent = 0;
};

inline int compare(const ExactBinary& a, const ExactBinary& b) {
    const int common = std::min(a.exponent, b.exponent);
    return compare(a.mantissa.shifted_left(a.exponent - common), b.mantissa.shifted_left(b.exponent - common));
}

// x rounded to a multiple of 2^place, to nearest, ties to even.
inline ExactBinary round_at_place(const ExactBinary& x, int place) {
    const int drop = place - x.exponent;
    if (drop <= 0) return x;
    BigNatural kept = x.mantissa.shifted_right(drop);
    // The midpoint between kept and kept + 1, in units of 2^(place - 1).
    const BigNatural midpoint = kept.times(BigNatural(2)).plus(BigNatural(1)).shifted_left(drop - 1);
    const int side = compare(x.mantissa, midpoint);
    const bool kept_is_odd = (kept.low_word() & 1) != 0;
    if (side > 0 || (side == 0 && kept_is_odd)) kept = kept.plus(BigNatural(1));
    return {kept, place};
}

// x rounded to `bits` significant bits, to nearest, ties to even.
inline ExactBinary round_to_bits(const ExactBinary& x, int bits) {
    if (x.mantissa.is_zero()) return x;
    return round_at_place(x, x.exponent + x.mantissa.bit_length() - bits);
}

// The positive rational numerator / denominator rounded to 64 significant
// bits: the 64-bit quotient found bit by bit, then compared with the
// midpoint above it.
inline ExactBinary round_quotient_to_64_bits(const BigNatural& numerator, const BigNatural& denominator) {
    const int scale = denominator.bit_length() - numerator.bit_length() + 64;
    const BigNatural scaled = numerator.shifted_left(scale);  // scaled / denominator in (2^63, 2^65)
    std::uint64_t quotient = 0;
    int extra = 0;  // 1 when the quotient needs 65 bits
    if (compare(denominator.shifted_left(64), scaled) <= 0) extra = 1;
    for (int bit = 63; bit >= 0; --bit) {
        const std::uint64_t trial = quotient | std::uint64_t{1} << bit;
        if (compare(BigNatural(trial).times(denominator).shifted_left(extra), scaled) <= 0) quotient = trial;
    }
    // Round up when scaled / 2^extra lies past quotient + 1/2.
    const BigNatural midpoint =
        BigNatural(quotient).times(BigNatural(2)).plus(BigNatural(1)).times(denominator).shifted_left(extra);
    const int side = compare(scaled.shifted_left(1), midpoint);
    BigNatural rounded(quotient);
    if (side > 0 || (side == 0 && (quotient & 1) != 0)) rounded = rounded.plus(BigNatural(1));
    return round_to_bits({rounded, extra - scale}, 64);
}

// The exact value of 10^power, positive or negative, rounded to 64 bits.
inline ExactBinary power_of_ten_to_64_bits(int power) {
    if (power >= 0) return round_to_bits({BigNatural::power_of_ten(power), 0}, 64);
    return round_quotient_to_64_bits(BigNatural(1), BigNatural::power_of_ten(-power));
}

// The same for the powers of the conversion, |power| < 512, computed once each.
inline const ExactBinary& cached_power_of_ten_to_64_bits(int power) {
    static std::vector<ExactBinary> cache(1023);
    static std::vector<bool> known(1023, false);
    const auto index = static_cast<std::size_t>(power + 511);
    if (!known[index]) {
        cache[index] = power_of_ten_to_64_bits(power);
        known[index] = true;
    }
    return cache[index];
}

// A 64-bit-or-narrower exact binary as a double, when it fits one exactly.
inline double to_double_exactly(const ExactBinary& x) {
    return std::ldexp(static_cast<double>(x.mantissa.low_word()), x.exponent);
}

// (2 - 2^-53) x 2^1023: the smallest value that rounds past the largest double.
inline ExactBinary double_range_limit() { return {BigNatural((std::uint64_t{1} << 54) - 1), 970}; }

// The double nearest to x, ties to even, with subnormals; x below the limit above.
inline double nearest_double(const ExactBinary& x) {
    if (x.mantissa.is_zero()) return 0.0;
    const int top_place = x.exponent + x.mantissa.bit_length() - 1;
    const int last_place = std::max(top_place - 52, -1074);
    return to_double_exactly(round_at_place(x, last_place));
}

}  // namespace calcola::test_support

namespace calcola::test_support {

// x x 10^power formed as the decimal conversion forms it: one product for
// each base-8 digit d of |power| at place k, with 10^(+-d x 8^k) rounded to
// 64 bits, lowest place first, each product rounded to 64 bits.
inline ExactBinary scale_in_three_roundings(ExactBinary x, int power) {
    int magnitude = power < 0 ? -power : power;
    for (int weight = 1; weight <= 64; weight *= 8) {
        const int digit = magnitude / weight % 8;
        if (digit == 0) continue;
        const ExactBinary& factor = cached_power_of_ten_to_64_bits(power < 0 ? -digit * weight : digit * weight);
        x = round_to_bits({x.mantissa.times(factor.mantissa), x.exponent + factor.exponent}, 64);
    }
    return x;
}

// What the decimal conversion gives for M x 10^e: overflow, or a double.
struct RuleResult {
    bool overflow = false;
    double value = 0;
};

inline RuleResult decimal_by_rule(std::uint64_t m, int e) {
    const ExactBinary product = scale_in_three_roundings({BigNatural(m), 0}, e);
    if (compare(product, double_range_limit()) >= 0) return {true, 0};
    return {false, nearest_double(product)};
}

}  // namespace calcola::test_support
