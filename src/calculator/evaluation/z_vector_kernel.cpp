// The z13 vector facility on s390x: two pairs of passes to a 128-bit
// vector, with its fused multiply-add and its floor (VECTOR FP LOAD
// ROUNDED toward minus infinity, inexact suppressed). Debian's s390x
// baseline predates it: chosen when the system says that it has it.

#include "calculator/evaluation/lane_target.hpp"

#if defined(__s390x__)

CALCOLA_LANE_TARGET_BEGIN("arch=z13")
#include "calculator/evaluation/wavefront_steps.hpp"

namespace calcola {

template <>
struct LaneSet<SpigotPath::z_vector> : VectorExtensionLanes<SpigotPath::z_vector, 2> {
    static constexpr bool fused = true;
    CALCOLA_LANE_INLINE static vector multiply_add(vector a, vector b, vector c) { return __builtin_s390_vfmadb(a, b, c); }
    CALCOLA_LANE_INLINE static vector floor(vector p) { return __builtin_s390_vfidb(p, 4, 7); }
};

template struct WavefrontKernel<SpigotPath::z_vector>;

}  // namespace calcola
CALCOLA_LANE_TARGET_END

#endif
