#include "core/engine/GPUProgramKernels.hpp"

#include "QuorinProCpuKernels.hpp"
#include "platform/paths/Paths.hpp"

#include <fstream>
#include <sstream>

namespace GPUProgram {

platform::gpu::KernelSource kernelSource()
{
    std::ifstream in(platform::paths::resource(kKernelFile), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return {kKernelFile, text.str(), &QuorinProCpuKernels()};
}

} // namespace GPUProgram
