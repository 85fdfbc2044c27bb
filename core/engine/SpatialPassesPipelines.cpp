/*
 * Builds the compute pipelines from kernel names and keeps one finished set per GPU device in a
 * cache guarded by a mutex. A request looks in the cache first; on a miss it takes the caller's
 * library or compiles the bundled source, then fills the set through tables that pair a kernel
 * name with the member receiving its pipeline. A set enters the cache only once every required
 * kernel has its pipeline, so a failed attempt leaves nothing behind and the next request starts
 * afresh.
 */
#include "core/engine/SpatialPassesPipelines.hpp"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/engine/GPUProgramKernels.hpp"
#include "core/model/Utf8.hpp"
#include "platform/paths/Files.hpp"
#include "platform/paths/Paths.hpp"
#include "platform/system/Log.hpp"

namespace SpatialPasses {

namespace {

using PipelineField = std::shared_ptr<platform::gpu::ComputePipelineState> Pipelines::*;

// The member pointer lets one loop store each pipeline in its own field of Pipelines.
struct Kernel {
    const char* name;
    PipelineField field;
};

// Required kernels: failing to build one fails the whole set. A pipeline member without a row in
// either table stays null.
constexpr Kernel kKernels[] = {
    {"mirandelSegment", &Pipelines::segment}, {"mirandelBlur", &Pipelines::blur},
    {"mirandelSharpen", &Pipelines::sharpen}, {"mirandelLocal", &Pipelines::local},
    {"mirandelDenoise", &Pipelines::denoise}, {"mirandelDenoiseGuide", &Pipelines::denoiseGuide},
    {"mirandelMatte", &Pipelines::matte},     {"mirandelKeyMix", &Pipelines::keyMix},
};

// Kept when the library has them.
constexpr Kernel kFusedKernels[] = {{"fusedSharpen", &Pipelines::fusedSharpen}};

std::optional<platform::gpu::KernelSource> bundledSource()
{
    std::string text;
    std::error_code error;
    if (!platform::files::readWhole(platform::paths::resource(GPUProgram::kKernelFile), text, error,
                                    platform::files::kMaxDocumentBytes) ||
        !utf8::isValid(text))
        return std::nullopt;
    return platform::gpu::KernelSource{GPUProgram::kKernelFile, std::move(text), &GPUProgram::cpuKernels()};
}

// A compile failure is logged with the message from makeLibrary, then reported to the caller as
// nullptr.
std::shared_ptr<platform::gpu::Library> compileBundled(platform::gpu::Device& device)
{
    const std::optional<platform::gpu::KernelSource> source = bundledSource();
    if (!source)
        return nullptr;
    std::string error;
    std::shared_ptr<platform::gpu::Library> library = device.makeLibrary(*source, error);
    if (!library)
        platform::system::log(platform::system::LogLevel::error, source->name + " did not compile (" + error + ")");
    return library;
}

// Devices by identity; the cache keeps each device alive, so an address is never reused.
struct Cache {
    std::mutex lock;
    std::map<const platform::gpu::Device*, std::shared_ptr<const Pipelines>> byDevice;
};

Cache& cache()
{
    // Built on the first call; the language makes that initialisation safe when several threads
    // arrive together.
    static Cache instance;
    return instance;
}

} // namespace

std::shared_ptr<const Pipelines> Pipelines::make(const std::shared_ptr<platform::gpu::Device>& device,
                                                 const platform::gpu::Library& library)
{
    if (!device)
        return nullptr;
    auto made = std::make_shared<Pipelines>();
    made->device = device;
    // An early return drops the partly filled set, so no caller receives one with a required
    // pipeline missing.
    for (const Kernel& kernel : kKernels) {
        const std::shared_ptr<platform::gpu::Function> function = library.makeFunction(kernel.name);
        if (!function)
            return nullptr;
        std::string error;
        auto state = device->makeComputePipelineState(*function, error);
        if (!state)
            return nullptr;
        (*made).*kernel.field = std::move(state);
    }
    // Optional kernels never fail the set: a missing function or a failed pipeline leaves the
    // member null, and the sharpen pass then runs its separate blurs instead.
    for (const Kernel& kernel : kFusedKernels)
        if (const std::shared_ptr<platform::gpu::Function> function = library.makeFunction(kernel.name)) {
            std::string error;
            (*made).*kernel.field = device->makeComputePipelineState(*function, error);
        }
    return made;
}

std::shared_ptr<const Pipelines> pipelines(const std::shared_ptr<platform::gpu::Device>& device,
                                           const std::shared_ptr<platform::gpu::Library>& library)
{
    if (!device)
        return nullptr;
    Cache& c = cache();
    // Held through the compile, so that concurrent first calls compile once per device.
    const std::lock_guard<std::mutex> guard(c.lock);
    if (const auto found = c.byDevice.find(device.get()); found != c.byDevice.end())
        return found->second;
    // Reached only on a miss, so a library passed for a device already in the cache is not
    // consulted.
    const std::shared_ptr<platform::gpu::Library> from = library ? library : compileBundled(*device);
    if (!from)
        return nullptr;
    std::shared_ptr<const Pipelines> made = Pipelines::make(device, *from);
    if (made)
        c.byDevice.emplace(device.get(), made);
    return made;
}

} // namespace SpatialPasses
