// Plain doubles, one lane to a vector: the kernel that every processor
// runs, and the one of the smallest requests.

#include "calculator/evaluation/lane_target.hpp"

#include "calculator/evaluation/wavefront_steps.hpp"

namespace calcola {

template <>
struct LaneSet<SpigotPath::portable> : VectorExtensionLanes<SpigotPath::portable, 1> {};

template struct WavefrontKernel<SpigotPath::portable>;

}  // namespace calcola
