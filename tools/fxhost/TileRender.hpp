#pragma once
// Renders one frame through an effect the way an editor does: one plug-in state for the frame,
// then the output cut into tiles, each with the source tile the effect asks for, on several
// threads at once. A tile the effect refuses without an error is asked for again for up to 2 s.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/fxplug/FxImageTile.hpp"
#include "platform/fxplug/FxTileableEffect.hpp"
#include "tools/fxhost/Frame.hpp"

namespace fxhost {

struct RenderOptions {
    int32_t tileSize = 256; // edge of the square output tiles
    int32_t tileWidth = 0;  // when above 0: tiles this wide and tileSize rows high
    unsigned threads = 4;
    uint32_t pixelFormat = platform::fxplug::kFxPixelFormat_RGBAh;
    uint64_t deviceRegistryID = platform::fxplug::kFxDevice_CPU;
    double seconds = 0.0; // the render time
};

struct RenderResult {
    Frame output;
    size_t tiles = 0;
    unsigned threadsUsed = 0;                       // distinct threads that rendered tiles
    std::optional<platform::fxplug::FxError> error; // the first refusal, when any
    std::string failure;                            // what failed, for a message; empty on success
    size_t stateBytes = 0;

    bool ok() const { return failure.empty(); }
};

RenderResult renderFrame(platform::fxplug::FxTileableEffect& effect, const Frame& input, const RenderOptions& options);
// The same into `result`, writing into the memory of its last output when the tiles cover all of
// it, as an editor renders frame after frame into the same buffers.
void renderFrame(platform::fxplug::FxTileableEffect& effect, const Frame& input, const RenderOptions& options,
                 RenderResult& result);

} // namespace fxhost
