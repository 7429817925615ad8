#pragma once

namespace calcola {

// The instruction sets that the kernels need (kernels.hpp), as this
// processor and the system (which must save the wider registers) have them.
struct ProcessorFeatures {
    bool portable = true;
    bool sse2 = false;
    bool avx2_fma = false;
    bool avx512 = false;  // AVX-512F
    bool neon = false;
    bool vsx = false;
    bool z_vector = false;  // the z13 vector facility
    bool simd128 = false;   // WebAssembly's 128-bit vectors
};

// What every processor that runs this build has, without asking: the
// baseline of the architecture (SSE2 on the 64-bit x86, NEON on arm64, VSX
// on ppc64el), or of the module (a WebAssembly engine runs all of its
// instructions or refuses the whole module).
constexpr ProcessorFeatures build_features() {
    ProcessorFeatures features;
#if defined(__x86_64__)
    features.sse2 = true;
#endif
#if defined(__aarch64__)
    features.neon = true;
#endif
#if defined(__powerpc64__) && defined(__VSX__)
    features.vsx = true;
#endif
#if defined(__wasm_simd128__)
    features.simd128 = true;
#endif
    return features;
}

// What this build has kernels for, whether the processor running it has
// them or not: the build's own features, and those that the program asks
// the processor about (processor_features).
constexpr ProcessorFeatures compiled_features() {
    ProcessorFeatures features = build_features();
#if defined(__x86_64__) || defined(__i386__)
    features.sse2 = true;
    features.avx2_fma = true;
    features.avx512 = true;
#endif
#if defined(__s390x__)
    features.z_vector = true;
#endif
    return features;
}

// The build's features and those asked of the processor the first time,
// then kept: on x86 two or three CPUID questions instead of the compiler's
// full survey of the processor at start-up, which costs every run tens of
// microseconds in a virtual machine (where each CPUID instruction takes
// microseconds); on s390x the system's hardware capabilities.
const ProcessorFeatures& processor_features();

}  // namespace calcola
