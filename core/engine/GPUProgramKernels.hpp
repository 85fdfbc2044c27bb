#pragma once
// The kernel library of the op-list interpreter: QuorinPro.cl, read from the resources for the
// OpenCL device and compiled into the program for the CPU device.

#include <cstdint>
#include <string>

#include "core/engine/KernelParameters.hpp"
#include "platform/gpu/Gpu.hpp"

namespace GPUProgram {

inline constexpr const char* kKernelFile = "QuorinPro.cl";

// kernel::Place with defaults.
struct Place {
    // Pixels per row and rows of the dispatched buffers.
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Position of the buffers' first pixel in the picture, and the picture's size: u, v and the
    // ratio of the window masks are taken from these.
    std::int32_t originX = 0;
    std::int32_t originY = 0;
    std::int32_t pictureWidth = 0;
    std::int32_t pictureHeight = 0;
    // The op-list position to run from (a segment's resume position).
    std::int32_t start = 0;
    // Edge of the gamut texture (65, or 2 without a loaded LUT).
    std::int32_t gamutSize = 2;
};
static_assert(sizeof(Place) == sizeof(kernel::Place) && offsetof(Place, width) == offsetof(kernel::Place, width) &&
              offsetof(Place, height) == offsetof(kernel::Place, height) &&
              offsetof(Place, originX) == offsetof(kernel::Place, originX) &&
              offsetof(Place, originY) == offsetof(kernel::Place, originY) &&
              offsetof(Place, pictureWidth) == offsetof(kernel::Place, pictureWidth) &&
              offsetof(Place, pictureHeight) == offsetof(kernel::Place, pictureHeight) &&
              offsetof(Place, start) == offsetof(kernel::Place, start) &&
              offsetof(Place, gamutSize) == offsetof(kernel::Place, gamutSize));

// The C++ build of the kernels for the CPU device, the op-list interpreter and the blur run in
// blocks by the widest instruction set of this processor.
const platform::gpu::cpu::KernelSet& cpuKernels();

// Fails with an empty text when the resource cannot be read: the device's build then reports it.
platform::gpu::KernelSource kernelSource();

} // namespace GPUProgram
