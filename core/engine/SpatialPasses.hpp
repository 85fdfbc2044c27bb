#pragma once
// The neighbourhood corrections of a compiled grade (sharpen, local contrast, noise reduction, the
// blur of a qualifier's matte) as compute passes between segments of its op list. For each spatial
// mark: the op list from the previous mark up to this one over the whole input (a segment), then
// the mark's passes, each result feeding the next segment.

#include <memory>
#include <optional>
#include <span>

#include "core/engine/GPUProgram.hpp"
#include "core/engine/KernelParameters.hpp"
#include "core/engine/SpatialPassesPipelines.hpp"
#include "platform/gpu/Gpu.hpp"

namespace SpatialPasses {

// Where the input texture lies in the whole picture, in picture pixels from its top left: the
// centre of texture pixel (x, y) is at (xOrigin + xStep (x + 0.5), yOrigin + yStep (y + 0.5)). A tile
// has its offset and a step of 1 or -1 per axis. kernel::SpatialPlace with defaults.
struct Place {
    float xOrigin = 0;
    float yOrigin = 0;
    float xStep = 1;
    float yStep = 1;
    float width = 0;
    float height = 0;

    friend bool operator==(const Place&, const Place&) = default;
};
static_assert(sizeof(Place) == sizeof(kernel::SpatialPlace) &&
              offsetof(Place, xOrigin) == offsetof(kernel::SpatialPlace, xOrigin) &&
              offsetof(Place, yOrigin) == offsetof(kernel::SpatialPlace, yOrigin) &&
              offsetof(Place, xStep) == offsetof(kernel::SpatialPlace, xStep) &&
              offsetof(Place, yStep) == offsetof(kernel::SpatialPlace, yStep) &&
              offsetof(Place, width) == offsetof(kernel::SpatialPlace, width) &&
              offsetof(Place, height) == offsetof(kernel::SpatialPlace, height));

struct Encoded {
    // The last result; the caller runs the rest of the op list on it.
    std::shared_ptr<platform::gpu::Texture> texture;
    // The op-list position (in floats) where the caller resumes.
    int resume = 0;
};

// Pixels a tile must grow on each side for the passes of these marks to read every neighbour, at
// the whole picture's width.
int margin(std::span<const GPUProgram::SpatialMark> marks, int width);

// Encodes the passes of `marks` into the command buffer. `program` is the one op-list buffer
// (segments are bound at 4 x start bytes), `imageWidth` the whole picture's width (radii scale with
// it; a tile passes the frame's), `format` the intermediate textures' format (rgba32Float or
// rgba16Float). Nothing when there are no marks, a texture or encoder cannot be made, or a keyMix
// mark has no keyMatte before it in this call; the command buffer may then hold passes whose result
// is not to be used.
std::optional<Encoded> encode(platform::gpu::CommandBuffer& commandBuffer, const Pipelines& pipelines,
                              const std::shared_ptr<platform::gpu::Texture>& input,
                              const std::shared_ptr<platform::gpu::Buffer>& program,
                              std::span<const GPUProgram::SpatialMark> marks,
                              const std::shared_ptr<platform::gpu::Buffer>& tables,
                              const std::shared_ptr<platform::gpu::Texture>& gamut, int imageWidth,
                              platform::gpu::PixelFormat format, std::optional<Place> place = std::nullopt);

} // namespace SpatialPasses
