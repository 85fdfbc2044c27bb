#pragma once
// The preview's kernel program: QuorinPro.cl followed by the application's own QuorinPreview.cl,
// one text for the OpenCL device and one C++ build for the CPU device.

#include <optional>
#include <string>

#include "platform/gpu/Gpu.hpp"

namespace preview {

inline constexpr const char* kPreviewKernelFile = "QuorinPreview.cl";

// Nothing, with the reason in `error`, when either resource cannot be read.
std::optional<platform::gpu::KernelSource> previewKernelSource(std::string& error);

} // namespace preview
