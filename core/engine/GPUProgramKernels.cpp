/*
 * Provides the kernels in two forms, as source text for a device that builds them and as compiled
 * entries for the CPU, and bundles both into one KernelSource.
 */
#include "core/engine/GPUProgramKernels.hpp"

#include <fstream>
#include <sstream>

#include "core/engine/VectorInterpreter.hpp"
#include "platform/paths/Paths.hpp"

#include "QuorinProCpuKernels.hpp"

namespace GPUProgram {

const platform::gpu::cpu::KernelSet& cpuKernels()
{
    // The set below keeps a bare pointer into this vector, so both are static and the vector must
    // be built first and never changed.
    static const std::vector<platform::gpu::cpu::KernelEntry> entries =
        vectorised::withVariant(QuorinProCpuKernels(), vectorised::bestVariant());
    static const platform::gpu::cpu::KernelSet set{QuorinProCpuKernels().name, entries.data(), entries.size()};
    return set;
}

platform::gpu::KernelSource kernelSource()
{
    std::ifstream in(platform::paths::resource(kKernelFile), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return {kKernelFile, text.str(), &cpuKernels()};
}

} // namespace GPUProgram
