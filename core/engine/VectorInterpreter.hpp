#pragma once
// The CPU device's block forms of kernels of QuorinPro.cl (VectorInterpreter.inl: the op-list
// interpreter over buffers and over the spatial passes' textures, the blur, sharpen, local
// contrast, the noise reduction with its guide, the qualifier's matte and key mix), one build per
// instruction set, and the kernel set that runs them.

#include <array>
#include <vector>

#include "platform/gpu/cpu/KernelEntry.hpp"

namespace GPUProgram::vectorised {

// A kernel run by a block form instead of its C++ build.
struct Runner {
    const char* kernel;
    platform::gpu::cpu::RunRows run;
    platform::gpu::cpu::RunItems runItems;
    bool wideBands = false; // as KernelEntry::wideBands
};

struct Variant {
    const char* name; // "baseline", "v3" (x86-64-v3), "v4" (x86-64-v4)
    int lanes;
    std::array<Runner, 9> runners;
    // Kernels of the CPU device alone, fusions of passes of the kernel text.
    std::vector<platform::gpu::cpu::KernelEntry> ownKernels;
};

// Every variant this processor can run, the plainest first.
std::vector<Variant> supportedVariants();
// The widest of them.
Variant bestVariant();

// A kernel set's entries with the kernels of `variant` run by it, and the variant's own kernels.
std::vector<platform::gpu::cpu::KernelEntry> withVariant(const platform::gpu::cpu::KernelSet& set,
                                                         const Variant& variant);

Variant variant_baseline();
#if defined(QUORIN_CPU_VARIANTS_X86)
Variant variant_v3();
Variant variant_v4();
#endif

} // namespace GPUProgram::vectorised
