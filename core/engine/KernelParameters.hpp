#pragma once
// The host's view of the data shared with the kernels (resources/KernelParameters.h): the same
// structs in namespace kernel, their layout pinned here so that a change on one side cannot pass
// unnoticed. The kernels report their own layout to a test on each backend.

#include <array>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace kernel {
#include "resources/KernelParameters.h"
}

namespace kernel {

static_assert(sizeof(Place) == 32 && offsetof(Place, start) == 24 && offsetof(Place, gamutSize) == 28);
static_assert(sizeof(SpatialFrame) == 16 && offsetof(SpatialFrame, inputFormat) == 12);
static_assert(sizeof(SpatialBlurShape) == 8 && offsetof(SpatialBlurShape, direction) == 4);
static_assert(sizeof(SpatialSharpen) == 32 && offsetof(SpatialSharpen, coringSoftness) == 24 &&
              offsetof(SpatialSharpen, last) == 28);
static_assert(sizeof(SpatialLocal) == 4 * (8 + 2 * QP_LOCAL_CURVE_SAMPLES) && offsetof(SpatialLocal, last) == 12 &&
              offsetof(SpatialLocal, logEncoded) == 16 && offsetof(SpatialLocal, shadowCurve) == 32 &&
              offsetof(SpatialLocal, highlightCurve) == 32 + 4 * QP_LOCAL_CURVE_SAMPLES);
static_assert(sizeof(SpatialNoise) == 40 && offsetof(SpatialNoise, vertical) == 20 &&
              offsetof(SpatialNoise, patch) == 36);
static_assert(sizeof(SpatialPlace) == 24 && offsetof(SpatialPlace, height) == 20);
static_assert(sizeof(SpatialKeyMix) == 20 && offsetof(SpatialKeyMix, last) == 16);

// A parameter block of floats as the list of its floats, in field order (the op list carries some
// blocks as they are).
template<class T> std::array<float, sizeof(T) / sizeof(float)> floatsOf(const T& block)
{
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % sizeof(float) == 0);
    std::array<float, sizeof(T) / sizeof(float)> values{};
    std::memcpy(values.data(), &block, sizeof block);
    return values;
}

} // namespace kernel
