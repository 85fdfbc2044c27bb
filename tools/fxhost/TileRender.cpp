/*
 * Asks the effect for one state and one output rectangle on the calling thread, then cuts that
 * rectangle into tiles which worker threads take from a shared counter. For each tile the effect
 * names the source rectangle it needs, receives those pixels packed in the chosen format, and
 * renders into a tile buffer that is then copied into the output frame. The workers share the
 * effect, state and input. The first failure stops the handing out of further tiles and reaches
 * the result once the threads have joined.
 */
#include "tools/fxhost/TileRender.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "tools/fxhost/EffectInstance.hpp"
#include "tools/fxhost/HostActions.hpp"

namespace fxhost {

using namespace platform::fxplug;

namespace {

// Counted per tile, not per frame: with the pause below, a busy effect is asked at most about
// 10000 times for one tile.
constexpr auto kBusyPatience = std::chrono::seconds(2);
constexpr auto kBusyPause = std::chrono::microseconds(200);

class HostTile final : public FxImageTile {
public:
    HostTile(FxRect image, FxRect tile, uint64_t device, SurfaceBuffer buffer)
        : m_image(image), m_tile(tile), m_device(device), m_buffer(std::move(buffer))
    {
        // Set after the buffer has moved in, so the surface points at the memory this tile owns.
        m_buffer.surface.bytes = m_buffer.bytes.get();
    }

    FxRect imagePixelBounds() const override { return m_image; }
    FxRect tilePixelBounds() const override { return m_tile; }
    uint64_t deviceRegistryID() const override { return m_device; }
    // A tile without memory answers null, not a surface with a null pointer in it.
    const FxSurface* ioSurface() const override { return m_buffer.bytes ? &m_buffer.surface : nullptr; }

private:
    FxRect m_image;
    FxRect m_tile;
    uint64_t m_device;
    SurfaceBuffer m_buffer;
};

FxRect intersection(const FxRect& a, const FxRect& b)
{
    // Nothing is clamped: rectangles that do not meet come out with left not below right, or
    // bottom not below top.
    return {std::max(a.left, b.left), std::max(a.bottom, b.bottom), std::min(a.right, b.right), std::min(a.top, b.top)};
}

std::vector<FxRect> cut(const FxRect& bounds, int32_t width, int32_t height)
{
    std::vector<FxRect> tiles;
    // Tiles at the right and top edges are clipped, not dropped. 1920x1080 in tiles of 256 gives 8
    // columns and 5 rows, 40 tiles, with the last column 128 wide and the last row 56 high. Both
    // steps must be above 0 or the loops would not end.
    for (int32_t y = bounds.bottom; y < bounds.top; y += height)
        for (int32_t x = bounds.left; x < bounds.right; x += width)
            tiles.push_back(intersection(bounds, {x, y, x + width, y + height}));
    return tiles;
}

// Collects the first failure of any thread.
class Failure {
public:
    void set(std::string what, const FxError* error)
    {
        const std::lock_guard lock(m_mutex);
        // The text doubles as the failure flag, so it must not be empty; later failures are
        // dropped.
        if (!m_what.empty())
            return;
        m_what = std::move(what);
        if (error && error->code != 0)
            m_error = *error;
    }
    bool failed() const
    {
        const std::lock_guard lock(m_mutex);
        return !m_what.empty();
    }
    void into(RenderResult& result) const
    {
        const std::lock_guard lock(m_mutex);
        result.failure = m_what;
        result.error = m_error;
    }

private:
    mutable std::mutex m_mutex;
    std::string m_what;
    std::optional<FxError> m_error;
};

std::string refusal(const char* call, const FxError& error)
{
    return std::string(call) + " failed" + (error.code ? ": " + describe(error) : std::string(" without an error"));
}

// The frame the tiles are written into: the last one's memory when the tiles cover all of it.
Frame outputFrame(Frame last, const Frame& input, const FxRect& covered)
{
    // Pixels outside the tiles are not written, so with partial cover the previous frame would
    // show through around them.
    if (last.width == input.width && last.height == input.height && covered == input.bounds())
        return last;
    return Frame(input.width, input.height);
}

// Shared by the workers of one frame. Apart from time, tiles and failure it holds references, so
// what they refer to must outlive the threads.
struct FrameJob {
    FxTileableEffect& effect;
    const Frame& input;
    const RenderOptions& options;
    const FxPluginState& state;
    FxTime time;
    std::vector<FxRect> tiles;
    Frame& output;
    Failure failure;

    void renderTile(const FxRect& tile)
    {
        const HostCallScope call;
        const FxRect image = input.bounds();
        // The probes tell the effect the bounds without packing any pixels, since the part of the
        // input it needs is not known yet.
        const HostTile fullSource(image, image, options.deviceRegistryID, blankSurface({}, options.pixelFormat));
        const FxImageTile* probe[] = {&fullSource};
        const HostTile destinationProbe(image, tile, options.deviceRegistryID, blankSurface({}, options.pixelFormat));

        FxRect sourceRect;
        FxError error;
        if (!effect.sourceTileRect(sourceRect, 0, probe, tile, destinationProbe, state, time, &error))
            return failure.set(refusal("sourceTileRect", error), &error);
        // The effect may ask for pixels beyond the image edge, but only those inside exist to be
        // packed.
        sourceRect = intersection(sourceRect, image);
        const HostTile source(image, sourceRect, options.deviceRegistryID,
                              pack(input, sourceRect, options.pixelFormat));
        HostTile destination(image, tile, options.deviceRegistryID, blankSurface(tile, options.pixelFormat));
        const FxImageTile* sources[] = {&source};
        // A refusal without an error means the effect is busy (its queues are all lent): ask again
        // a little later, as an editor's render threads do, for a while.
        const auto giveUp = std::chrono::steady_clock::now() + kBusyPatience;
        while (!effect.renderDestinationImage(destination, sources, state, time, &error)) {
            // A nonzero code is final at once. Code 0 fails only after the deadline, and then the
            // result has a failure text but no error.
            if (error.code != 0 || std::chrono::steady_clock::now() >= giveUp)
                return failure.set(refusal("renderDestinationImage", error), &error);
            std::this_thread::sleep_for(kBusyPause);
        }
        // Tiles never overlap, so each thread writes pixels of its own.
        unpack(*destination.ioSurface(), tile, output);
    }
};

} // namespace

RenderResult renderFrame(FxTileableEffect& effect, const Frame& input, const RenderOptions& options)
{
    RenderResult result;
    renderFrame(effect, input, options, result);
    return result;
}

void renderFrame(FxTileableEffect& effect, const Frame& input, const RenderOptions& options, RenderResult& result)
{
    // Taken out before the reset, which would otherwise release the memory to be reused. For the
    // same reason the input must not be the result's own output.
    Frame last = std::move(result.output);
    result = RenderResult{};
    if (input.width <= 0 || input.height <= 0 || options.tileSize <= 0 || bytesPerPixel(options.pixelFormat) == 0) {
        result.failure = "nothing to render: an empty frame, a tile size below 1 or an unknown pixel format";
        return;
    }
    const FxTime time = FxTime::fromSeconds(options.seconds);
    FxPluginState state;
    FxError error;
    FxRect outputRect;
    {
        const HostCallScope call;
        if (!effect.pluginState(state, time, FxQuality::high, &error)) {
            result.failure = refusal("pluginState", error);
            if (error.code)
                result.error = error;
            return;
        }
        const HostTile whole(input.bounds(), input.bounds(), options.deviceRegistryID,
                             blankSurface({}, options.pixelFormat));
        const FxImageTile* sources[] = {&whole};
        if (!effect.destinationImageRect(outputRect, sources, whole, state, time, &error)) {
            result.failure = refusal("destinationImageRect", error);
            if (error.code)
                result.error = error;
            return;
        }
        outputRect = intersection(outputRect, input.bounds());
        if (outputRect.empty()) {
            result.failure = "the effect asked for an empty output";
            return;
        }
    }
    result.stateBytes = state.size();
    result.output = outputFrame(std::move(last), input, outputRect);

    // The values follow the order of the members. Failure holds a mutex and cannot be moved, so
    // the last braces build it in place. A tile width of 1920 with a tile size of 64 gives strips
    // of 1920x64.
    FrameJob job{effect,
                 input,
                 options,
                 state,
                 time,
                 cut(outputRect, options.tileWidth > 0 ? options.tileWidth : options.tileSize, options.tileSize),
                 result.output,
                 {}};
    std::atomic<size_t> next{0};
    std::mutex threadsMutex;
    std::set<std::thread::id> threadIDs;
    const auto work = [&] {
        // The increment gives each index to one thread only. After a failure the other threads
        // finish the tile they have and take no more.
        for (size_t i = next++; i < job.tiles.size() && !job.failure.failed(); i = next++) {
            job.renderTile(job.tiles[i]);
            const std::lock_guard lock(threadsMutex);
            threadIDs.insert(std::this_thread::get_id());
        }
    };
    std::vector<std::thread> threads;
    // 8 threads for 3 tiles become 3, and a request for 0 still starts one, as otherwise no tile
    // would be rendered.
    const unsigned count = std::max(1u, std::min<unsigned>(options.threads, unsigned(job.tiles.size())));
    for (unsigned t = 0; t < count; ++t)
        threads.emplace_back(work);
    // The workers use locals of this function by reference, and the counts and failure below are
    // final only after the join.
    for (std::thread& thread : threads)
        thread.join();

    result.tiles = job.tiles.size();
    result.threadsUsed = unsigned(threadIDs.size());
    job.failure.into(result);
}

} // namespace fxhost
