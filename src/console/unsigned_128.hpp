#pragma once

#include <compare>
#include <cstdint>

namespace calcola {

// An unsigned 128-bit integer as two 64-bit halves, for the exact products
// of two 64-bit significands. The compilers' own 128-bit integer is missing
// on the 32-bit targets (i386, armhf, armel), so every target takes this one
// path and rounds the same bits; a test checks each operation against the
// compiler's integer where there is one. Arithmetic is modulo 2^128.
struct Unsigned128 {
    std::uint64_t high = 0;  // first, so that the defaulted comparison orders by it
    std::uint64_t low = 0;

    friend constexpr auto operator<=>(const Unsigned128&, const Unsigned128&) = default;
};

constexpr Unsigned128 widened(std::uint64_t n) { return {0, n}; }

// a x b exactly, from the four 32 x 32 -> 64-bit products of the halves.
constexpr Unsigned128 full_product(std::uint64_t a, std::uint64_t b) {
    constexpr std::uint64_t lower_half = 0xFFFFFFFF;
    const std::uint64_t a_low = a & lower_half, a_high = a >> 32;
    const std::uint64_t b_low = b & lower_half, b_high = b >> 32;
    const std::uint64_t low_low = a_low * b_low;
    const std::uint64_t high_low = a_high * b_low;
    const std::uint64_t low_high = a_low * b_high;
    // Bits 32 to 63 of the product with their carry: three 32-bit terms,
    // below 2^34, so the sum cannot overflow.
    const std::uint64_t middle = (low_low >> 32) + (high_low & lower_half) + (low_high & lower_half);
    return {a_high * b_high + (high_low >> 32) + (low_high >> 32) + (middle >> 32),
            middle << 32 | (low_low & lower_half)};
}

// Shifts by 0 to 127 places.
constexpr Unsigned128 operator>>(Unsigned128 x, int places) {
    if (places == 0) return x;
    if (places >= 64) return {0, x.high >> (places - 64)};
    return {x.high >> places, x.low >> places | x.high << (64 - places)};
}

constexpr Unsigned128 operator<<(Unsigned128 x, int places) {
    if (places == 0) return x;
    if (places >= 64) return {x.low << (places - 64), 0};
    return {x.high << places | x.low >> (64 - places), x.low << places};
}

constexpr Unsigned128 operator&(Unsigned128 a, Unsigned128 b) { return {a.high & b.high, a.low & b.low}; }

constexpr Unsigned128 operator+(Unsigned128 a, Unsigned128 b) {
    const std::uint64_t low = a.low + b.low;
    return {a.high + b.high + (low < a.low ? 1 : 0), low};
}

constexpr Unsigned128 operator-(Unsigned128 a, Unsigned128 b) {
    return {a.high - b.high - (a.low < b.low ? 1 : 0), a.low - b.low};
}

}  // namespace calcola
