#pragma once
// The OpenCL backend: any OpenCL 1.2 device.

#include "platform/gpu/Gpu.hpp"

namespace platform::gpu::opencl {

// The text put before every kernel source: the few names of the portable subset that OpenCL C
// spells differently.
const char* prelude();

// An OpenCL GPU, nullptr when there is none.
std::shared_ptr<Device> gpuDevice();
// Any OpenCL device, a GPU first; nullptr when there is none.
std::shared_ptr<Device> anyDevice();

} // namespace platform::gpu::opencl
