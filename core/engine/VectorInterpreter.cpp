#include "core/engine/VectorInterpreter.hpp"

#include <cstring>

#include "core/model/InstructionSet.hpp"
#include "platform/gpu/cpu/KernelSet.hpp"
#include "platform/gpu/shim_end.hpp"

namespace GPUProgram::vectorised {

std::vector<Variant> supportedVariants()
{
    std::vector<Variant> variants{variant_baseline()};
#if defined(QUORIN_CPU_VARIANTS_X86)
    const instruction_set::Level level = instruction_set::widest();
    if (level >= instruction_set::Level::v3)
        variants.push_back(variant_v3());
    if (level >= instruction_set::Level::v4)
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
    entries.insert(entries.end(), variant.ownKernels.begin(), variant.ownKernels.end());
    return entries;
}

} // namespace GPUProgram::vectorised
