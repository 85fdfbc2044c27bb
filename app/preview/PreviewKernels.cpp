/*
 * Joins two kernel resources into one program text and pairs it with a set of C++ kernels for the
 * CPU device. Each resource is read whole and checked as UTF-8, and the first that fails ends the
 * work with its reason in `error`. The CPU set is built once and shared by every source returned.
 */
#include "app/preview/PreviewKernels.hpp"

#include <system_error>
#include <vector>

#include "core/engine/GPUProgramKernels.hpp"
#include "core/engine/VectorInterpreter.hpp"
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

// The C++ build of the program, its op-list kernels run in blocks by the widest instruction set
// of this processor, as the colour engine's own program is.
const platform::gpu::cpu::KernelSet& previewCpuKernels()
{
    // Both statics are built on the first call and live until exit. The set points into the
    // vector's storage, so the vector must not change afterwards.
    static const std::vector<platform::gpu::cpu::KernelEntry> entries =
        GPUProgram::vectorised::withVariant(QuorinPreviewCpuKernels(), GPUProgram::vectorised::bestVariant());
    static const platform::gpu::cpu::KernelSet set{QuorinPreviewCpuKernels().name, entries.data(), entries.size()};
    return set;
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
    // The #line directive makes a compiler message about the second text name that file and its
    // own line numbers. The newline before it puts the directive at the start of a line even when
    // the first text ends without one.
    std::string text = *main + "\n#line 1 \"" + kPreviewKernelFile + "\"\n" + *own;
    return platform::gpu::KernelSource{GPUProgram::kKernelFile, std::move(text), &previewCpuKernels()};
}

} // namespace preview
