#include "calculator/evaluation/processor_features.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif
#if defined(__s390x__)
#include <sys/auxv.h>
#endif

namespace calcola {
namespace {

#if defined(__x86_64__) || defined(__i386__)

// Register bits of the CPUID leaves 1 (EDX, ECX) and 7 (EBX) and of XCR0,
// the register states that the system saves on a switch.
constexpr unsigned sse2_bit = 1u << 26;
constexpr unsigned fma_bit = 1u << 12;
constexpr unsigned osxsave_bit = 1u << 27;
constexpr unsigned avx_bit = 1u << 28;
constexpr unsigned avx2_bit = 1u << 5;
constexpr unsigned avx512f_bit = 1u << 16;
constexpr unsigned long long ymm_state = 0x6;   // SSE and AVX
constexpr unsigned long long zmm_state = 0xE6;  // and the mask, upper ZMM and high ZMM registers

unsigned long long saved_register_states() {
    unsigned low = 0;
    unsigned high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (static_cast<unsigned long long>(high) << 32) | low;
}

// Two CPUID instructions, not four: every processor with AVX has leaf 7,
// so the highest leaf is not asked first; and every processor that runs
// this program has leaf 1.
ProcessorFeatures ask_processor() {
    ProcessorFeatures features = build_features();
    unsigned a = 0, b = 0, c = 0, d = 0;
    __cpuid(1, a, b, c, d);
    features.sse2 = (d & sse2_bit) != 0;
    const unsigned leaf1_ecx = c;
    if ((leaf1_ecx & osxsave_bit) == 0 || (leaf1_ecx & avx_bit) == 0) return features;
    const unsigned long long states = saved_register_states();
    __cpuid_count(7, 0, a, b, c, d);
    const bool ymm_saved = (states & ymm_state) == ymm_state;
    features.avx2_fma = ymm_saved && (b & avx2_bit) != 0 && (leaf1_ecx & fma_bit) != 0;
    features.avx512 = (states & zmm_state) == zmm_state && (b & avx512f_bit) != 0;
    return features;
}

#elif defined(__s390x__)

// The system tells whether it saves the vector registers (and the machine
// has them) among its hardware capabilities.
ProcessorFeatures ask_processor() {
    ProcessorFeatures features = build_features();
    features.z_vector = (getauxval(AT_HWCAP) & HWCAP_S390_VX) != 0;
    return features;
}

#else

ProcessorFeatures ask_processor() { return build_features(); }

#endif

}  // namespace

const ProcessorFeatures& processor_features() {
    static const ProcessorFeatures features = ask_processor();
    return features;
}

}  // namespace calcola
