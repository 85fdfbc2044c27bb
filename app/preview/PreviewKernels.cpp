#include "app/preview/PreviewKernels.hpp"

#include <system_error>

#include "core/engine/GPUProgramKernels.hpp"
#include "core/model/Utf8.hpp"
#include "platform/paths/Files.hpp"
#include "platform/paths/Paths.hpp"

#include "QuorinPreviewCpuKernels.hpp"

namespace preview {
namespace {

std::optional<std::string> readResource(const char* name, std::string& error)
{
    std::error_code code;
    const auto path = platform::paths::resource(name);
    std::string text;
    if (!platform::files::readWhole(path, text, code, platform::files::kMaxDocumentBytes)) {
        error = "cannot read " + path.string() + ": " + code.message();
        return std::nullopt;
    }
    if (!utf8::isValid(text)) {
        error = path.string() + " is not UTF-8 text";
        return std::nullopt;
    }
    return text;
}

} // namespace

std::optional<platform::gpu::KernelSource> previewKernelSource(std::string& error)
{
    const std::optional<std::string> main = readResource(GPUProgram::kKernelFile, error);
    if (!main)
        return std::nullopt;
    const std::optional<std::string> own = readResource(kPreviewKernelFile, error);
    if (!own)
        return std::nullopt;
    std::string text = *main + "\n#line 1 \"" + kPreviewKernelFile + "\"\n" + *own;
    return platform::gpu::KernelSource{GPUProgram::kKernelFile, std::move(text), &QuorinPreviewCpuKernels()};
}

} // namespace preview
