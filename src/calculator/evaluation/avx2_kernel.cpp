// AVX2 and FMA: four pairs of passes to a 256-bit vector, as many vectors
// as leave the dividends and the constants room in the registers, so that
// each vector's chain of dependent steps overlaps the others'.

#include "calculator/evaluation/lane_target.hpp"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

CALCOLA_LANE_TARGET_BEGIN("avx2,fma")
#include "calculator/evaluation/wavefront_steps.hpp"

namespace calcola {

template <>
struct LaneSet<SpigotPath::avx2_fma> : VectorExtensionLanes<SpigotPath::avx2_fma, 4> {
    static constexpr bool fused = true;
    CALCOLA_LANE_INLINE static vector multiply_add(vector a, vector b, vector c) { return _mm256_fmadd_pd(a, b, c); }
    CALCOLA_LANE_INLINE static vector floor(vector p) { return _mm256_floor_pd(p); }
};

template struct WavefrontKernel<SpigotPath::avx2_fma>;

}  // namespace calcola
CALCOLA_LANE_TARGET_END

#endif
