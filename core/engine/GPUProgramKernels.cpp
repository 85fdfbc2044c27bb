#include "engine/GPUProgramKernels.hpp"

#include "QuorinProCpuKernels.hpp"
#include "paths/Paths.hpp"

#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

// The op-list interpreter once more for x86-64-v3 processors (AVX2, FMA), chosen at run time: a
// shipped build targets the baseline, and the per-pixel curves gain from fused multiply-adds. The
// contraction stays within the kernels' tolerances, as the OpenCL device contracts too.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define QUORIN_INTERPRETER_V3 1
#pragma GCC push_options
#pragma GCC optimize("O3")
#pragma GCC target("arch=x86-64-v3")
#include "gpu/cpu/KernelSet.hpp"
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
namespace clk::QuorinProV3 {
#include "../../resources/QuorinPro.cl"
} // namespace clk::QuorinProV3
#pragma GCC diagnostic pop
#include "gpu/shim_end.hpp"
template struct platform::gpu::cpu::Adapter<&clk::QuorinProV3::mirandelApply>;
#pragma GCC pop_options
#endif

namespace GPUProgram {

namespace {

const platform::gpu::cpu::KernelSet& cpuKernels()
{
#ifdef QUORIN_INTERPRETER_V3
    static const std::vector<platform::gpu::cpu::KernelEntry> entries = [] {
        const platform::gpu::cpu::KernelSet& base = QuorinProCpuKernels();
        std::vector<platform::gpu::cpu::KernelEntry> list(base.entries, base.entries + base.count);
        __builtin_cpu_init();
        if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma") || !__builtin_cpu_supports("bmi2"))
            return list;
        using V3 = platform::gpu::cpu::Adapter<&clk::QuorinProV3::mirandelApply>;
        for (platform::gpu::cpu::KernelEntry& entry : list)
            if (std::strcmp(entry.name, "mirandelApply") == 0) {
                entry.run = &V3::run;
                entry.runItems = &V3::runItems;
            }
        return list;
    }();
    static const platform::gpu::cpu::KernelSet set{QuorinProCpuKernels().name, entries.data(), entries.size()};
    return set;
#else
    return QuorinProCpuKernels();
#endif
}

} // namespace

platform::gpu::KernelSource kernelSource()
{
    std::ifstream in(platform::paths::resource(kKernelFile), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return {kKernelFile, text.str(), &cpuKernels()};
}

} // namespace GPUProgram
