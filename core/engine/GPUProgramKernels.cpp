#include "core/engine/GPUProgramKernels.hpp"

#include <fstream>
#include <sstream>

#include "platform/paths/Paths.hpp"

#include "QuorinProCpuKernels.hpp"

namespace GPUProgram {

platform::gpu::KernelSource kernelSource()
{
    std::ifstream in(platform::paths::resource(kKernelFile), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return {kKernelFile, text.str(), &QuorinProCpuKernels()};
}

} // namespace GPUProgram
