#pragma once
// The kernel library of the op-list interpreter: QuorinPro.cl, read from the resources for the
// OpenCL device and compiled into the program for the CPU device.

#include <cstdint>
#include <string>

#include "platform/gpu/Gpu.hpp"

namespace GPUProgram {

inline constexpr const char* kKernelFile = "QuorinPro.cl";

// Host mirror of the kernel argument struct Place of QuorinPro.cl.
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
static_assert(sizeof(Place) == 32);

// Fails with an empty text when the resource cannot be read: the device's build then reports it.
platform::gpu::KernelSource kernelSource();

} // namespace GPUProgram
