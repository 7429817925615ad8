#pragma once

namespace calcola {

// The instruction sets that the kernels beyond the portable one need, as
// this processor and the system (which must save the wider registers) have
// them. Asked of the processor the first time, then kept: two questions
// instead of the compiler's full survey of the processor at start-up, which
// costs every run tens of microseconds in a virtual machine (where each
// CPUID instruction takes microseconds).
struct ProcessorFeatures {
    bool avx2_fma = false;
    bool avx512 = false;  // AVX-512F
};

const ProcessorFeatures& processor_features();

}  // namespace calcola
