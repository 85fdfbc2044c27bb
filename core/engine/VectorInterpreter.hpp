#pragma once
// The CPU device's block form of the op-list interpreter (VectorInterpreter.inl), one build per
// instruction set, and the kernel set that runs mirandelApply through it.

#include <vector>

#include "platform/gpu/cpu/KernelEntry.hpp"

namespace GPUProgram::vectorised {

struct Variant {
    const char* name; // "baseline", "v3" (x86-64-v3), "v4" (x86-64-v4)
    int lanes;
    platform::gpu::cpu::RunRows run;
    platform::gpu::cpu::RunItems runItems;
};

// Every variant this processor can run, the plainest first.
std::vector<Variant> supportedVariants();
// The widest of them.
Variant bestVariant();

// A kernel set's entries with mirandelApply run by `variant`.
std::vector<platform::gpu::cpu::KernelEntry> withVariant(const platform::gpu::cpu::KernelSet& set,
                                                         const Variant& variant);

Variant variant_baseline();
#if defined(QUORIN_CPU_VARIANTS_X86)
Variant variant_v3();
Variant variant_v4();
#endif

} // namespace GPUProgram::vectorised
