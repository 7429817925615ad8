#include "console/extended_real.hpp"

#include <bit>

#include "console/unsigned_128.hpp"

namespace calcola {
namespace {

// Products of two significands need 128 bits.
using Wide = Unsigned128;

constexpr int significand_bits = 64;
constexpr int double_significand_bits = 53;
constexpr int smallest_double_exponent = -1074;  // place of the last bit of a subnormal

// (2 - 2^-53) x 2^1023 = (2^54 - 1) x 2^970, normalised to 64 bits.
constexpr ExtendedReal double_range_limit{0xFFFFFFFFFFFFFC00, 960};

// 10^(d x 8^k) as [k][d - 1], rounded to nearest 64-bit values.
constexpr ExtendedReal powers[power_digit_places][power_digit_base - 1] = {
    {
        {0xA000000000000000, -60},  // 10^1
        {0xC800000000000000, -57},  // 10^2
        {0xFA00000000000000, -54},  // 10^3
        {0x9C40000000000000, -50},  // 10^4
        {0xC350000000000000, -47},  // 10^5
        {0xF424000000000000, -44},  // 10^6
        {0x9896800000000000, -40},  // 10^7
    },
    {
        {0xBEBC200000000000, -37},  // 10^8
        {0x8E1BC9BF04000000, -10},  // 10^16
        {0xD3C21BCECCEDA100, 16},   // 10^24
        {0x9DC5ADA82B70B59E, 43},   // 10^32
        {0xEB194F8E1AE525FD, 69},   // 10^40
        {0xAF298D050E4395D7, 96},   // 10^48
        {0x82818F1281ED44A0, 123},  // 10^56
    },
    {
        {0xC2781F49FFCFA6D5, 149},   // 10^64
        {0x93BA47C980E98CE0, 362},   // 10^128
        {0xE070F78D3927556B, 574},   // 10^192
        {0xAA7EEBFB9DF9DE8E, 787},   // 10^256
        {0x81842F29F2CCE376, 1000},  // 10^320
        {0xC4C5E310AEF8AA17, 1212},  // 10^384
        {0x957A4AE1EBF7F3D4, 1425},  // 10^448
    },
};

// 10^-(d x 8^k) as [k][d - 1], rounded to nearest 64-bit values.
constexpr ExtendedReal reciprocals[power_digit_places][power_digit_base - 1] = {
    {
        {0xCCCCCCCCCCCCCCCD, -67},  // 10^-1
        {0xA3D70A3D70A3D70A, -70},  // 10^-2
        {0x83126E978D4FDF3B, -73},  // 10^-3
        {0xD1B71758E219652C, -77},  // 10^-4
        {0xA7C5AC471B478423, -80},  // 10^-5
        {0x8637BD05AF6C69B6, -83},  // 10^-6
        {0xD6BF94D5E57A42BC, -87},  // 10^-7
    },
    {
        {0xABCC77118461CEFD, -90},   // 10^-8
        {0xE69594BEC44DE15B, -117},  // 10^-16
        {0x9ABE14CD44753B53, -143},  // 10^-24
        {0xCFB11EAD453994BA, -170},  // 10^-32
        {0x8B61313BBABCE2C6, -196},  // 10^-40
        {0xBB127C53B17EC159, -223},  // 10^-48
        {0xFB158592BE068D2F, -250},  // 10^-56
    },
    {
        {0xA87FEA27A539E9A5, -276},   // 10^-64
        {0xDDD0467C64BCE4A1, -489},   // 10^-128
        {0x91FF83775423CC06, -701},   // 10^-192
        {0xC0314325637A193A, -914},   // 10^-256
        {0xFD00B897478238D1, -1127},  // 10^-320
        {0xA686E3E8B11B0858, -1339},  // 10^-384
        {0xDB377599B6074245, -1552},  // 10^-448
    },
};

// value >> drop, rounded to nearest, ties to even; drop from 1 to 127.
Wide shift_right_rounded(Wide value, int drop) {
    const Wide kept = value >> drop;
    const Wide one = widened(1);
    const Wide rest = value & ((one << drop) - one);
    const Wide half = one << (drop - 1);
    const bool round_up = rest > half || (rest == half && (kept.low & 1) != 0);
    return round_up ? kept + one : kept;
}

}  // namespace

ExtendedReal extended_from_integer(std::uint64_t n) {
    if (n == 0) return {};
    const int shift = std::countl_zero(n);
    return {n << shift, -shift};
}

ExtendedReal multiply(ExtendedReal a, ExtendedReal b) {
    if (a.significand == 0 || b.significand == 0) return {};
    // Two normalised significands give a product of 127 or 128 bits.
    const Wide product = full_product(a.significand, b.significand);
    const int drop = product.high >> 63 != 0 ? significand_bits : significand_bits - 1;
    Wide kept = shift_right_rounded(product, drop);
    int exponent = a.exponent + b.exponent + drop;
    if (kept.high != 0) {  // rounded up to 2^64
        kept = kept >> 1;
        ++exponent;
    }
    return {kept.low, exponent};
}

bool passes_double_range(ExtendedReal x) {
    if (x.significand == 0) return false;
    if (x.exponent != double_range_limit.exponent) return x.exponent > double_range_limit.exponent;
    return x.significand >= double_range_limit.significand;
}

double round_to_double(ExtendedReal x) {
    if (x.significand == 0) return 0.0;
    // The place of the double's last bit: 53 bits below the top one, but
    // never below the last bit of the subnormals.
    const int normal_last_place = x.exponent + (significand_bits - double_significand_bits);
    const int last_place = normal_last_place > smallest_double_exponent ? normal_last_place : smallest_double_exponent;
    const int drop = last_place - x.exponent;
    if (drop > significand_bits) return 0.0;  // below half the smallest subnormal
    const std::uint64_t kept = shift_right_rounded(widened(x.significand), drop).low;
    // kept is at most 2^53. Adding it to the exponent field works across
    // every carry: a normal significand's hidden bit raises the field by
    // one, a carry to 2^53 by one more, a subnormal rounded up to 2^52
    // becomes the smallest normal.
    const auto exponent_field = static_cast<std::uint64_t>(last_place - smallest_double_exponent);
    return std::bit_cast<double>((exponent_field << 52) + kept);
}

ExtendedReal power_of_ten(int place, int digit) { return powers[place][digit - 1]; }

ExtendedReal reciprocal_power_of_ten(int place, int digit) { return reciprocals[place][digit - 1]; }

ExtendedReal scale_by_power_of_ten(ExtendedReal x, int power) {
    const bool negative = power < 0;
    int magnitude = negative ? -power : power;
    for (int place = 0; place < power_digit_places; ++place) {
        const int digit = magnitude % power_digit_base;
        magnitude /= power_digit_base;
        if (digit == 0) continue;
        x = multiply(x, negative ? reciprocal_power_of_ten(place, digit) : power_of_ten(place, digit));
    }
    return x;
}

}  // namespace calcola
