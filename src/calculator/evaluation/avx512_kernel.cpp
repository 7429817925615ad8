// AVX-512F: eight pairs of passes to a 512-bit vector.

#include "calculator/evaluation/lane_target.hpp"

#if defined(__x86_64__) || defined(__i386__)

// GCC 12's AVX-512 header fills the unused source of some instructions
// with a placeholder that it reads uninitialised, and warns at every use.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

CALCOLA_LANE_TARGET_BEGIN("avx512f")
#include "calculator/evaluation/wavefront_steps.hpp"

namespace calcola {

template <>
struct LaneSet<SpigotPath::avx512> : VectorExtensionLanes<SpigotPath::avx512, 8> {
    static constexpr bool fused = true;
    CALCOLA_LANE_INLINE static vector multiply_add(vector a, vector b, vector c) { return _mm512_fmadd_pd(a, b, c); }
    CALCOLA_LANE_INLINE static vector floor(vector p) {
        return _mm512_roundscale_pd(p, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    }
};

template struct WavefrontKernel<SpigotPath::avx512>;

}  // namespace calcola
CALCOLA_LANE_TARGET_END

#endif
