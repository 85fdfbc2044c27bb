#include "core/engine/VectorInterpreter.hpp"

#include <cstring>

#include "platform/gpu/cpu/KernelSet.hpp"
#include "platform/gpu/shim_end.hpp"

namespace GPUProgram::vectorised {

std::vector<Variant> supportedVariants()
{
    std::vector<Variant> variants{variant_baseline()};
#if defined(QUORIN_CPU_VARIANTS_X86)
    __builtin_cpu_init();
#if defined(__clang__)
    // clang names no level and not every feature of one; these imply the rest on real processors.
    const bool v3 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && __builtin_cpu_supports("bmi") &&
        __builtin_cpu_supports("bmi2");
    const bool v4 = v3 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512cd") && __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
#else
    const bool v3 = __builtin_cpu_supports("x86-64-v3");
    const bool v4 = __builtin_cpu_supports("x86-64-v4");
#endif
    if (v3)
        variants.push_back(variant_v3());
    if (v4)
        variants.push_back(variant_v4());
#endif
    return variants;
}

Variant bestVariant() { return supportedVariants().back(); }

std::vector<platform::gpu::cpu::KernelEntry> withVariant(const platform::gpu::cpu::KernelSet& set,
                                                         const Variant& variant)
{
    std::vector<platform::gpu::cpu::KernelEntry> entries(set.entries, set.entries + set.count);
    for (platform::gpu::cpu::KernelEntry& entry : entries)
        for (const Runner& runner : variant.runners)
            if (std::strcmp(entry.name, runner.kernel) == 0) {
                entry.run = runner.run;
                entry.runItems = runner.runItems;
                entry.wideBands = runner.wideBands;
            }
    return entries;
}

} // namespace GPUProgram::vectorised
