// WebAssembly's 128-bit vectors, for the web page: two pairs of passes to a
// vector, its floor instruction, no fused multiply-add (the reciprocal is
// found lane by lane with the C library's).

#include "calculator/evaluation/lane_target.hpp"

#if defined(__wasm_simd128__)

#include <wasm_simd128.h>

#include "calculator/evaluation/wavefront_steps.hpp"

namespace calcola {

template <>
struct LaneSet<SpigotPath::simd128> : VectorExtensionLanes<SpigotPath::simd128, 2> {
    CALCOLA_LANE_INLINE static vector floor(vector p) { return wasm_f64x2_floor(p); }
};

template struct WavefrontKernel<SpigotPath::simd128>;

}  // namespace calcola

#endif
