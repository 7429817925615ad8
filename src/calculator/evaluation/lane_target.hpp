#pragma once

// What a kernel's file includes first: the headers that the wavefront's
// steps use, and the region in which the steps are compiled for one
// instruction set.
//
// The region. A kernel's file opens it after every header it includes,
// includes wavefront_steps.hpp inside it and defines its lane set there, so
// that the steps, the lane set and the kernel's entry points are compiled
// for its instruction set, and nothing else is: an inline function of a
// header compiled for AVX2, say, could be the copy that the linker keeps for
// the whole program. For that reason wavefront_steps.hpp holds templates
// only, and includes nothing that this header has not included before.

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "calculator/evaluation/digit_groups.hpp"
#include "calculator/evaluation/exact_domain.hpp"
#include "calculator/evaluation/kernels.hpp"

#define CALCOLA_LANE_PRAGMA_TEXT(text) #text
#define CALCOLA_LANE_PRAGMA(text) _Pragma(CALCOLA_LANE_PRAGMA_TEXT(text))
#if defined(__clang__)
#define CALCOLA_LANE_TARGET_BEGIN(isa) \
    CALCOLA_LANE_PRAGMA(clang attribute push(__attribute__((target(isa))), apply_to = function))
#define CALCOLA_LANE_TARGET_END CALCOLA_LANE_PRAGMA(clang attribute pop)
#else
#define CALCOLA_LANE_TARGET_BEGIN(isa) CALCOLA_LANE_PRAGMA(GCC push_options) CALCOLA_LANE_PRAGMA(GCC target(isa))
#define CALCOLA_LANE_TARGET_END CALCOLA_LANE_PRAGMA(GCC pop_options)
#endif

// On the 32-bit x86 the scalar arithmetic of the SSE2 region in SSE
// registers too, not in the x87's. (Not for the regions that call the
// intrinsics' functions: GCC inlines none of them into a function whose
// scalar arithmetic differs from theirs.)
#if defined(__i386__) && !defined(__clang__)
#define CALCOLA_SSE_MATH ",fpmath=sse"
#else
#define CALCOLA_SSE_MATH ""
#endif

// Every step of a stretch inlined into one loop, so that the dividends stay
// in registers.
#define CALCOLA_LANE_INLINE [[gnu::always_inline]] inline
