/*
 * Sends a reduced copy of an effect's input texture to the application without waiting for the
 * GPU. sendFrameToApp passes the cheap checks first, then encodes a compute pass into a
 * CPU-readable texture, and the completion handler reads the pixels and sends them. The throttle
 * keeps one record per instance under the opened-links lock, so checking and updating it is a
 * single step even when renders run in parallel.
 */
#include "plugin/FrameHandOff.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/engine/KernelParameters.hpp"
#include "plugin/LinkedEffects.hpp"
#include "plugin/MirandelBridge.hpp"

namespace FrameHandOff {
namespace {

struct LastFrame {
    double frameTime = 0.0;
    double handedOver = 0.0;
};

// Read and written only under LinkedEffects::openedLock.
std::map<std::string, LastFrame, std::less<>>& lastFrames()
{
    static std::map<std::string, LastFrame, std::less<>> shared;
    return shared;
}

double wallClockSeconds()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Gives 1 for half-float input and 0 for every other format.
int inputFormat(platform::gpu::PixelFormat format) { return format == platform::gpu::PixelFormat::rgba16Float; }

} // namespace

Size reducedSize(int64_t width, int64_t height)
{
    // A 2560 x 1440 input has the scale 0.5 and becomes 1280 x 720. The 1 in the list avoids a
    // division by zero for an empty size.
    const double scale = std::min(1.0, kMaxSide / double(std::max<int64_t>({width, height, 1})));
    return {std::max<int64_t>(1, int64_t(double(width) * scale)),
            std::max<int64_t>(1, int64_t(double(height) * scale))};
}

bool admit(std::string_view instance, double frameTime, double now)
{
    // The mutex is not recursive, so isOpenedLocked is used below; isOpened would lock it a second
    // time.
    const std::lock_guard lock(LinkedEffects::openedLock());
    if (!LinkedEffects::isOpenedLocked(instance))
        return false;
    auto& frames = lastFrames();
    const auto last = frames.find(instance);
    if (last != frames.end()) {
        const double since = now - last->second.handedOver;
        // A repeated frame time is refused 1.5 s after the last hand-over, while a different one
        // passes after 0.2 s but not after 0.1 s.
        if (last->second.frameTime == frameTime && since < kSameFrameInterval)
            return false;
        if (since < kMinInterval)
            return false;
    }
    frames.insert_or_assign(std::string(instance), LastFrame{frameTime, now});
    return true;
}

void sendFrameToApp(const Source& source, std::string_view instance, const platform::fxplug::FxTime& renderTime,
                    double frameTime)
{
    // Asked before admit, so frames rendered while the application is absent do not use up the
    // throttle.
    if (!MirandelBridge::appIsRunning())
        return;
    const double time = std::isfinite(frameTime) ? frameTime : renderTime.seconds();
    if (!admit(instance, time, wallClockSeconds()))
        return;
    if (!source.device || !source.queue || !source.scale || !source.texture)
        return;
    const platform::gpu::Texture& input = *source.texture;
    const Size size = reducedSize(int64_t(input.width()), int64_t(input.height()));
    const auto output = source.device->makeTexture(
        platform::gpu::TextureDescriptor::texture2D(platform::gpu::PixelFormat::rgba16Float, size_t(size.width),
                                                    size_t(size.height), platform::gpu::StorageMode::shared));
    const auto commands = source.queue->makeCommandBuffer();
    const auto encoder = commands ? commands->makeComputeCommandEncoder() : nullptr;
    if (!output || !encoder)
        return;
    const kernel::MirandelScale scale{int(input.width()), int(input.height()), int(size.width), int(size.height),
                                      inputFormat(input.format())};
    encoder->setComputePipelineState(source.scale);
    encoder->setTexture(source.texture, 0);
    encoder->setTexture(output, 1);
    encoder->setValue(scale, 2);
    encoder->dispatchThreads({size_t(size.width), size_t(size.height), 1}, {16, 16, 1});
    encoder->endEncoding();
    const std::string id(instance);
    // The handler runs after this function may have returned, so it owns the texture and a copy of
    // the id.
    commands->addCompletedHandler([output, size, id, time](platform::gpu::CommandBuffer& done) {
        if (done.status() != platform::gpu::CommandBuffer::Status::completed)
            return;
        // Four half floats take 8 bytes per pixel, so a row of 1280 pixels is 10,240 bytes.
        std::vector<std::byte> bytes(size_t(size.width) * size_t(size.height) * 8);
        if (output->getBytes(bytes.data(), size_t(size.width) * 8))
            MirandelBridge::sendFrame(bytes, size.width, size.height, id, time);
    });
    commands->commit();
}

} // namespace FrameHandOff
