// SSE2: two pairs of passes to a 128-bit vector, the vector extensions'
// operations as they are (no fused multiply-add, no floor instruction). The
// baseline of the 64-bit x86; on the 32-bit one, whose baseline has only
// the x87, chosen when the processor has it.

#include "calculator/evaluation/lane_target.hpp"

#if defined(__x86_64__) || defined(__i386__)

CALCOLA_LANE_TARGET_BEGIN("sse2" CALCOLA_SSE_MATH)
#include "calculator/evaluation/wavefront_steps.hpp"

namespace calcola {

template <>
struct LaneSet<SpigotPath::sse2> : VectorExtensionLanes<SpigotPath::sse2, 2> {};

template struct WavefrontKernel<SpigotPath::sse2>;

}  // namespace calcola
CALCOLA_LANE_TARGET_END

#endif
