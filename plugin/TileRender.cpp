/*
 * Renders one output tile: the host's input is uploaded, a grade with curve tables gets its
 * spatial passes, then the remaining compute work writes the output, which is copied back into the
 * host's surface. A Draw carries the bindings through these steps, and its input is swapped when a
 * step produces a new picture, so later steps read the result of earlier ones. The order matters:
 * the tile parameters are filled from the input left by the spatial passes, and the copy back
 * waits for the GPU. Failures while encoding end the encoder and return before the commit.
 */
#include "plugin/TileRender.hpp"

#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "core/engine/KernelParameters.hpp"
#include "core/engine/SpatialPassesPipelines.hpp"
#include "plugin/FrameHandOff.hpp"
#include "plugin/LUTInfo.hpp"
#include "plugin/MetalDeviceCache.hpp"
#include "plugin/MirandelBridge.hpp"
#include "plugin/MirandelState.hpp"
#include "plugin/MirandelStateTail.hpp"
#include "plugin/TileGeometry.hpp"
#include "plugin/TileSurfaces.hpp"
#include "plugin/TileTextures.hpp"

namespace kernel {
// The kernel reads these structs as raw bytes, so padding or a reordered field would shift its
// arguments: ten 4-byte ints make 40, with the last at 36.
static_assert(sizeof(MirandelTile) == 40 && offsetof(MirandelTile, lutSize) == 36);
static_assert(sizeof(MirandelScale) == 20 && offsetof(MirandelScale, inputFormat) == 16);
} // namespace kernel

namespace TileRender {

using namespace platform::fxplug;
using platform::gpu::Buffer;
using platform::gpu::PixelFormat;
using platform::gpu::Texture;

namespace {

// Gives the borrowed queue back on every way out.
class BorrowedQueue {
public:
    BorrowedQueue(MetalDeviceCache& cache, std::shared_ptr<platform::gpu::CommandQueue> queue)
        : m_cache(cache), m_queue(std::move(queue))
    {
    }
    ~BorrowedQueue()
    {
        // A null queue means none was lent, so there is nothing to return.
        if (m_queue)
            m_cache.returnCommandQueueToCache(m_queue.get());
    }
    // A copy would return the same queue a second time.
    BorrowedQueue(const BorrowedQueue&) = delete;
    BorrowedQueue& operator=(const BorrowedQueue&) = delete;

    const std::shared_ptr<platform::gpu::CommandQueue>& get() const { return m_queue; }

private:
    MetalDeviceCache& m_cache;
    std::shared_ptr<platform::gpu::CommandQueue> m_queue;
};

// Gives the format codes that MirandelTile and SpatialFrame document; rgba32Float takes the
// default, 0.
int textureFormat(PixelFormat format)
{
    switch (format) {
    case PixelFormat::rgba16Float: return 1;
    case PixelFormat::bgra8Unorm: return 2;
    default: return 0;
    }
}

// True when the tile is the whole picture.
bool sameBounds(const FxImageTile& image) { return image.tilePixelBounds() == image.imagePixelBounds(); }

// Makes the buffer of op words that starts at the resume word, directly or through offset. For
// 10000 bytes, resume 100 leaves 9600, so the whole program is bound at offset 400; resume 2000
// leaves 2000, so just those bytes are copied and offset is 0.
std::shared_ptr<Buffer> programWords(platform::gpu::Device& device, const GPUProgram::Bytes* program, size_t resume,
                                     size_t& offset)
{
    // All bits of 0.0f are zero, which reads as kOpEnd either as a float or as an int.
    static constexpr float endProgram = 0.0f;
    // A null program counts as 0 bytes and so ends in endWord; the cases that dereference it need
    // bytes left.
    const TileGeometry::ProgramBinding binding = TileGeometry::programBinding(program ? program->size() : 0, resume);
    offset = 0;
    switch (binding.kind) {
    case TileGeometry::ProgramBinding::Kind::wholeProgram:
        offset = binding.offset;
        return device.makeBuffer(program->data(), program->size());
    case TileGeometry::ProgramBinding::Kind::inlineWords:
        return device.makeBuffer(program->data() + binding.offset, binding.length);
    case TileGeometry::ProgramBinding::Kind::endWord: break;
    }
    return device.makeBuffer(&endProgram, sizeof endProgram);
}

// Everything one render binds, gathered before the pass is encoded.
struct Draw {
    std::shared_ptr<Texture> input;
    std::shared_ptr<Texture> output;
    std::shared_ptr<Buffer> uniformBlock;
    std::shared_ptr<Buffer> curve;
    std::shared_ptr<Texture> lut;
    std::shared_ptr<Buffer> program;
    // Stays 0 unless the whole program is bound, because the other buffers already begin at the
    // word to run.
    size_t programOffset = 0;
    std::array<float, 6> place{};
    kernel::MirandelTile tile{};
};

// Mode 4: the rest of the op list over the whole input tile by the application's own segment
// pass, into the output when the tiles coincide, else into a texture the tile pass then places.
bool encodeProgram(platform::gpu::ComputeCommandEncoder& encoder, const std::shared_ptr<platform::gpu::Device>& device,
                   Draw& draw, const std::shared_ptr<Texture>& gamut)
{
    const auto passes = SpatialPasses::pipelines(device);
    if (!passes)
        return false;
    const Texture& input = *draw.input;
    // Writing straight to the output needs equal sizes and no offset, since the segment pass
    // covers the input pixel for pixel. A BGRA8 output (2) is excluded because SpatialFrame has
    // codes for the two float formats alone.
    const bool direct = draw.tile.offsetX == 0 && draw.tile.offsetY == 0 && size_t(draw.tile.width) == input.width() &&
        size_t(draw.tile.height) == input.height() && draw.tile.outputFormat != 2;
    auto gradedTexture = platform::gpu::TextureDescriptor::texture2D(PixelFormat::rgba32Float, input.width(),
                                                                     input.height());
    gradedTexture.zeroed = false; // the segment pass writes every texel
    std::shared_ptr<Texture> graded = direct ? draw.output : device->makeTexture(gradedTexture);
    if (!graded)
        return false;
    const kernel::SpatialPlace place{draw.place[0], draw.place[1], draw.place[2],
                                     draw.place[3], draw.place[4], draw.place[5]};
    // The output code comes from the texture really written: the destination's own format when
    // direct, 0 for the intermediate one.
    const kernel::SpatialFrame frame{int(input.width()), int(input.height()), textureFormat(graded->format()),
                                     textureFormat(input.format())};
    encoder.setComputePipelineState(passes->segment);
    encoder.setTexture(draw.input, 0);
    encoder.setTexture(graded, 1);
    encoder.setTexture(gamut, 2);
    encoder.setBuffer(draw.curve, 0, 3);
    // The offset makes the kernel's first word the resume word, so ops already done by the spatial
    // passes are not applied again.
    encoder.setBuffer(draw.program, draw.programOffset, 4);
    encoder.setValue(uint32_t(1), 5);
    encoder.setValue(place, 6);
    encoder.setValue(frame, 7);
    encoder.setValue(int(gamut->width()), 8);
    encoder.dispatchThreads({input.width(), input.height(), 1}, {16, 16, 1});
    if (direct) {
        // A negative mode tells renderDestinationImage to skip encodeTile, which would otherwise
        // overwrite the graded output.
        draw.tile.mode = -1; // nothing left for the tile pass
        return true;
    }
    // The tile pass now reads the graded picture. It has the input's size, so the offsets and
    // source size in draw.tile still hold; just the format code has to change.
    draw.input = graded;
    draw.tile.inputFormat = 0;
    return true;
}

// Runs one thread per output pixel. encodeProgram may have changed draw.input and draw.tile before
// this, so it has to come second in the encoder.
void encodeTile(platform::gpu::ComputeCommandEncoder& encoder, const Draw& draw,
                const std::shared_ptr<platform::gpu::ComputePipelineState>& pipeline)
{
    encoder.setComputePipelineState(pipeline);
    encoder.setTexture(draw.input, 0);
    encoder.setTexture(draw.output, 1);
    encoder.setBuffer(draw.uniformBlock, 0, 2);
    encoder.setBuffer(draw.curve, 0, 3);
    encoder.setTexture(draw.lut, 4);
    encoder.setValue(draw.tile, 5);
    encoder.dispatchThreads({size_t(draw.tile.width), size_t(draw.tile.height), 1}, {16, 16, 1});
}

// Sizes come from the textures and offsets from the tile bounds.
kernel::MirandelTile tileOf(const FxImageTile& source, const FxImageTile& destination, const Texture& input,
                            const Texture& output, uint32_t mode)
{
    const FxRect s = source.tilePixelBounds();
    const FxRect d = destination.tilePixelBounds();
    kernel::MirandelTile tile{};
    tile.width = int(output.width());
    tile.height = int(output.height());
    tile.sourceWidth = int(input.width());
    tile.sourceHeight = int(input.height());
    // Both rectangles are in picture pixels, so their difference is the input pixel under the
    // output's first one: a source left of 100 and a destination left of 164 give 64. Rows run
    // from the bottom, hence bottom and not top for y.
    tile.offsetX = d.left - s.left;
    tile.offsetY = d.bottom - s.bottom;
    tile.mode = int(mode);
    tile.inputFormat = textureFormat(input.format());
    tile.outputFormat = textureFormat(output.format());
    return tile;
}

// The grade's passes up to its last spatial one, on the input; the word where the draw resumes.
size_t encodeSpatialPasses(Draw& draw, const std::shared_ptr<platform::gpu::Device>& device,
                           platform::gpu::CommandBuffer& commands, const std::string& grade, uint64_t registryID,
                           const FxImageTile& source)
{
    const std::array<double, 6> place{draw.place[0], draw.place[1], draw.place[2],
                                      draw.place[3], draw.place[4], draw.place[5]};
    const auto spatial = MirandelBridge::encodeSpatial(device, commands, draw.input, grade, draw.curve,
                                                       TileTextures::gamutLUT(registryID, *device),
                                                       source.imagePixelBounds().width(), place);
    // With no result the input stays as it was and the op list runs from word 0.
    if (!spatial)
        return 0;
    // Texture and resume word belong together: this picture already holds the effect of the words
    // before resume.
    draw.input = spatial->texture;
    return spatial->resume;
}

// The cube or gamut texture and the program words of the mode; false when the grade gives none.
bool bindGrade(Draw& draw, platform::gpu::Device& device, uint32_t mode,
               const MirandelBridge::LUTDescription* description, const std::string& grade, uint64_t registryID,
               size_t resume)
{
    if (mode == MirandelCatalog::kMirandelModeLUTSamples) {
        draw.lut = TileTextures::lutTexture(registryID, device, grade);
        // The cube is the whole grade in this mode, so a placeholder must not stand in for it.
        if (!draw.lut)
            return false;
    }
    if (mode == MirandelCatalog::kMirandelModeGPUProgram) {
        // An unreadable or empty program is an error here; passed on, programWords would turn it
        // into a bare end word and the picture would come out ungraded.
        if (!description || description->program.empty())
            return false;
        draw.lut = TileTextures::gamutLUT(registryID, device);
    }
    // The tile pass has a texture slot for the cube in every mode, so modes that read none still
    // bind one.
    if (!draw.lut)
        draw.lut = TileTextures::placeholderLUT(registryID, device);
    // Outside the op-list mode the description is null and this yields the end word.
    draw.program = programWords(device, description ? &description->program : nullptr, resume, draw.programOffset);
    return true;
}

// The null tests stand before the dereferences, and the caller runs this before it touches the
// state or a surface.
bool refuses(const FxImageTile* source, const FxImageTile& destination, std::span<const std::byte> state)
{
    return state.size() < MirandelCatalog::kStateBytes || !source || !source->ioSurface() || !destination.ioSurface() ||
        !TileSurfaces::fits(*source->ioSurface(), source->tilePixelBounds()) ||
        !TileSurfaces::fits(*destination.ioSurface(), destination.tilePixelBounds());
}

} // namespace

bool renderDestinationImage(FxImageTile& destinationImage, FxSourceImages sourceImages,
                            std::span<const std::byte> pluginState, const FxTime& renderTime, FxError* error)
{
    const FxImageTile* source = sourceImages.empty() ? nullptr : sourceImages[0];
    if (refuses(source, destinationImage, pluginState))
        return setError(error, kFxError_InvalidParameter, "Invalid plugin state received from host");
    const MetalPixelFormat pixelFormat =
        MetalDeviceCache::pixelFormatForImageTile(destinationImage.ioSurface()->pixelFormat);
    MetalDeviceCache& cache = MetalDeviceCache::deviceCache();
    const uint64_t registryID = source->deviceRegistryID();
    // Declared before the command buffer and encoder, so it is destroyed after them and the queue
    // goes back once they are released.
    BorrowedQueue queue(cache, cache.commandQueueWithRegistryID(registryID, pixelFormat));
    if (!queue.get())
        return false;
    const std::shared_ptr<platform::gpu::CommandBuffer> commands = queue.get()->makeCommandBuffer();
    const std::shared_ptr<platform::gpu::Device> device = cache.deviceWithRegistryID(registryID);

    Draw draw;
    draw.input = device ? TileSurfaces::upload(*device, *source->ioSurface()) : nullptr;
    // Kept apart because draw.input is replaced by graded textures, while the hand-off needs the
    // picture as uploaded.
    const std::shared_ptr<Texture> untouched = draw.input;
    // A texture works on its own device only. If the destination belongs to another one, output
    // stays null and the render fails below.
    if (device && cache.deviceWithRegistryID(destinationImage.deviceRegistryID()) == device)
        draw.output = TileSurfaces::outputFor(*device, *destinationImage.ioSurface());
    const auto extras = MirandelCatalog::StateExtras(pluginState);
    const std::string grade = extras ? extras->grade : std::string();
    const uint32_t mode = MirandelCatalog::MirandelReadUniforms(pluginState)->mode;
    // Cube grades are not looked up here; lutTexture reads them itself when its cache misses.
    const auto description = mode == MirandelCatalog::kMirandelModeGPUProgram ? LUTInfo(grade) : nullptr;
    draw.place = TileGeometry::placement(source->tilePixelBounds(), source->imagePixelBounds());

    // A grade's program reads its own curve tables in place of the state's decoding curve.
    const bool withTables = description && !description->tableData.empty();
    if (device)
        draw.curve = withTables
            ? device->makeBuffer(description->tableData.data(), description->tableData.size())
            : device->makeBuffer(pluginState.data() + MirandelCatalog::kUniformBytes, MirandelCatalog::kCurveBytes);
    // The spatial passes go into the command buffer before the tile's encoder is opened, so they
    // run first and their texture is ready for it.
    const size_t resume = withTables && commands && draw.input && draw.curve
        ? encodeSpatialPasses(draw, device, *commands, grade, registryID, *source)
        : 0;
    const auto pipeline = cache.pipelineStateWithRegistryID(registryID, pixelFormat);
    const auto encoder = commands ? commands->makeComputeCommandEncoder() : nullptr;
    // An input exists only if the device does, so past this test the device can be dereferenced.
    if (!pipeline || !draw.input || !draw.output || !encoder || !draw.curve) {
        // An encoder has to be ended before it is released, even when its commands will not be
        // committed.
        if (encoder)
            encoder->endEncoding();
        return setError(error, kResourcesUnavailable, "Metal resources unavailable");
    }
    if (!bindGrade(draw, *device, mode, description.get(), grade, registryID, resume)) {
        encoder->endEncoding();
        return setError(error, kGradeUnreadable, "Quorin Pro: could not read the grade");
    }
    draw.uniformBlock = device->makeBuffer(pluginState.data(), MirandelCatalog::kUniformBytes);
    // Filled after the spatial passes, whose texture may differ from the upload in format.
    draw.tile = tileOf(*source, destinationImage, *draw.input, *draw.output, mode);
    // In op-list mode this is the edge of the gamut texture, which shares the slot with the cube.
    draw.tile.lutSize = draw.lut ? int(draw.lut->width()) : 0;
    // The order of the tests matters: encodeProgram dereferences the gamut texture, so draw.lut is
    // checked first.
    if (!draw.lut || !draw.program || !draw.uniformBlock ||
        (mode == MirandelCatalog::kMirandelModeGPUProgram && !encodeProgram(*encoder, device, draw, draw.lut))) {
        encoder->endEncoding();
        return setError(error, kResourcesUnavailable, "Metal resources unavailable");
    }
    if (draw.tile.mode >= 0)
        encodeTile(*encoder, draw, pipeline);
    encoder->endEncoding();
    commands->commit();
    // The CPU reads the output texture below, which is valid only once the GPU has finished.
    commands->waitUntilCompleted();

    // Needs a linked instance and a tile covering the whole picture; a partial tile would pass on
    // just a piece of the frame.
    if (extras && !extras->instance.empty() && sameBounds(*source)) {
        const FrameHandOff::Source handOff{device, queue.get(),
                                           cache.scalePipelineStateWithRegistryID(registryID, pixelFormat), untouched};
        FrameHandOff::sendFrameToApp(handOff, extras->instance, renderTime, extras->time);
    }
    if (commands->status() != platform::gpu::CommandBuffer::Status::completed) {
        if (error)
            *error = FxError{kCommandBufferErrorDomain, kCommandBufferFailed, commands->error()};
        return false;
    }
    // Reached only after completed GPU work, so a failed render leaves the host's surface
    // unwritten.
    if (!TileSurfaces::download(*draw.output, *destinationImage.ioSurface()))
        return setError(error, kResourcesUnavailable, "Metal resources unavailable");
    return true;
}

} // namespace TileRender
