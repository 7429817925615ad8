// VSX on ppc64el: two pairs of passes to a 128-bit vector, with its fused
// multiply-add and its floor. The baseline of the architecture (POWER8).

#include "calculator/evaluation/lane_target.hpp"

#if defined(__powerpc64__) && defined(__VSX__)

#include <altivec.h>
// The header's keywords for the language extension, which C++ code does
// not use (`bool` would hide the type).
#undef vector
#undef pixel
#undef bool

#include "calculator/evaluation/wavefront_steps.hpp"

namespace calcola {

template <>
struct LaneSet<SpigotPath::vsx> : VectorExtensionLanes<SpigotPath::vsx, 2> {
    static constexpr bool fused = true;
    CALCOLA_LANE_INLINE static vector multiply_add(vector a, vector b, vector c) { return vec_madd(a, b, c); }
    CALCOLA_LANE_INLINE static vector floor(vector p) { return vec_floor(p); }
};

template struct WavefrontKernel<SpigotPath::vsx>;

}  // namespace calcola

#endif
