#pragma once
// The ungraded frame of a linked effect's whole-frame render, handed to the application: reduced to
// at most 1,280 pixels on its longer side, as RGBA half floats, at most one every 0.15 s per
// instance and never the same frame time twice within 2 s.

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/fxplug/FxTypes.hpp"
#include "platform/gpu/Gpu.hpp"

namespace FrameHandOff {

inline constexpr double kMaxSide = 1280.0;
inline constexpr double kMinInterval = 0.15;      // seconds between two frames of an instance
inline constexpr double kSameFrameInterval = 2.0; // seconds before the same frame time goes again

struct Size {
    int64_t width = 0;
    int64_t height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// The reduced size: never enlarged, at least 1 x 1.
Size reducedSize(int64_t width, int64_t height);

// Whether a frame of the instance at the frame time goes now (wall-clock seconds); when it does,
// it is remembered as the instance's last. Only instances the user opened go. Takes the lock of
// the opened-links table.
bool admit(std::string_view instance, double frameTime, double now);

struct Source {
    std::shared_ptr<platform::gpu::Device> device;
    std::shared_ptr<platform::gpu::CommandQueue> queue;
    std::shared_ptr<platform::gpu::ComputePipelineState> scale; // mirandelScale
    std::shared_ptr<platform::gpu::Texture> texture;            // the untouched input, rows from the bottom
};

// Hands the frame over when the application runs and the throttle admits it. frameTime is the
// host's timeline time (NaN when it gave none: the render time's seconds then). Every failure is
// silent.
void sendFrameToApp(const Source& source, std::string_view instance, const platform::fxplug::FxTime& renderTime,
                    double frameTime);

} // namespace FrameHandOff
