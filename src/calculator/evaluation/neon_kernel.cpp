// NEON on arm64: two pairs of passes to a 128-bit vector, with its fused
// multiply-add and its floor. The baseline of the architecture.

#include "calculator/evaluation/lane_target.hpp"

#if defined(__aarch64__)

#include <arm_neon.h>

#include "calculator/evaluation/wavefront_steps.hpp"

namespace calcola {

template <>
struct LaneSet<SpigotPath::neon> : VectorExtensionLanes<SpigotPath::neon, 2> {
    static constexpr bool fused = true;
    CALCOLA_LANE_INLINE static vector multiply_add(vector a, vector b, vector c) { return vfmaq_f64(c, a, b); }
    CALCOLA_LANE_INLINE static vector floor(vector p) { return vrndmq_f64(p); }
};

template struct WavefrontKernel<SpigotPath::neon>;

}  // namespace calcola

#endif
