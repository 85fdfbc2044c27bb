#include "core/engine/SpatialPassesPipelines.hpp"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <syslog.h>

#include "core/engine/GPUProgramKernels.hpp"
#include "core/model/FileContents.hpp"
#include "platform/paths/Paths.hpp"

namespace SpatialPasses {

namespace {

using PipelineField = std::shared_ptr<platform::gpu::ComputePipelineState> Pipelines::*;

struct Kernel {
    const char* name;
    PipelineField field;
};

constexpr Kernel kKernels[] = {
    {"mirandelSegment", &Pipelines::segment}, {"mirandelBlur", &Pipelines::blur},
    {"mirandelSharpen", &Pipelines::sharpen}, {"mirandelLocal", &Pipelines::local},
    {"mirandelDenoise", &Pipelines::denoise}, {"mirandelDenoiseGuide", &Pipelines::denoiseGuide},
    {"mirandelMatte", &Pipelines::matte},     {"mirandelKeyMix", &Pipelines::keyMix},
};

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isUtf8(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        unsigned lowest = 0;
        unsigned code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1, lowest = 0x80, code = c & 0x1Fu;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2, lowest = 0x800, code = c & 0x0Fu;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3, lowest = 0x10000, code = c & 0x07u;
        } else {
            return false;
        }
        if (text.size() - i <= extra)
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0u) != 0x80u)
                return false;
            code = (code << 6) | (next & 0x3Fu);
        }
        if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

std::optional<platform::gpu::KernelSource> bundledSource()
{
    std::error_code error;
    std::optional<std::string> text = file_contents::read(platform::paths::resource(GPUProgram::kKernelFile), error);
    if (!text || !isUtf8(*text))
        return std::nullopt;
    return platform::gpu::KernelSource{GPUProgram::kKernelFile, std::move(*text), &GPUProgram::cpuKernels()};
}

std::shared_ptr<platform::gpu::Library> compileBundled(platform::gpu::Device& device)
{
    const std::optional<platform::gpu::KernelSource> source = bundledSource();
    if (!source)
        return nullptr;
    std::string error;
    std::shared_ptr<platform::gpu::Library> library = device.makeLibrary(*source, error);
    if (!library)
        syslog(LOG_ERR, "Quorin Pro: %s did not compile (%s)", source->name.c_str(), error.c_str());
    return library;
}

// Devices by identity; the cache keeps each device alive, so an address is never reused.
struct Cache {
    std::mutex lock;
    std::map<const platform::gpu::Device*, std::shared_ptr<const Pipelines>> byDevice;
};

Cache& cache()
{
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
    const std::shared_ptr<platform::gpu::Library> from = library ? library : compileBundled(*device);
    if (!from)
        return nullptr;
    std::shared_ptr<const Pipelines> made = Pipelines::make(device, *from);
    if (made)
        c.byDevice.emplace(device.get(), made);
    return made;
}

} // namespace SpatialPasses
