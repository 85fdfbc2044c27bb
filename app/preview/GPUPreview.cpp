/*
 * Renders one preview frame on the GPU: it turns a float picture and a grade into 8-bit pixels,
 * scope counts, trace images and a curve histogram. make() builds the pipelines once, and frame()
 * encodes its passes into one command buffer, waits for it and reads the results back. The order
 * of passes matters, since each reads what earlier ones wrote: code values, grade, display
 * conversion, monitoring aids, then histogram and scopes. Transfer tables and one spare set of
 * frame buffers are kept between calls under a lock.
 */
#include "app/preview/GPUPreview.hpp"

#include <algorithm>
#include <span>
#include <utility>

#include "app/preview/PreviewKernels.hpp"
#include "app/preview/PreviewRecords.hpp"
#include "core/engine/GPUProgramKernels.hpp"
#include "core/engine/GPUProgramPreview.hpp"
#include "core/engine/GPUProgramTables.hpp"
#include "core/engine/Prepared.hpp"
#include "core/engine/SpatialPasses.hpp"
#include "platform/system/Log.hpp"

namespace preview {
namespace {

using namespace platform::gpu;
using BufferPtr = std::shared_ptr<Buffer>;

constexpr std::size_t perPixelGroup = 256;
static_assert(PREVIEW_HISTOGRAM_COUNTERS == CurveHistogram::gpuCount);

// An empty byte range gives null, as a failed allocation does. The callers in frame() test for
// null, so an empty op list or table ends the frame instead of being bound.
BufferPtr bufferOf(Device& device, const void* bytes, std::size_t length)
{
    return length == 0 ? nullptr : device.makeBuffer(bytes, length);
}

BufferPtr bufferOf(Device& device, const std::vector<std::uint8_t>& bytes)
{
    return bufferOf(device, bytes.data(), bytes.size());
}

// Counters start at zero: new buffers are zeroed on both backends.
BufferPtr counters(Device& device, std::size_t count, std::size_t copies = PREVIEW_COUNT_COPIES)
{
    return device.makeBuffer(count * copies * sizeof(std::uint32_t));
}

// The first of the copies of a counting kernel's counters with the others added to it.
std::vector<std::uint32_t> summedCopies(const Buffer& buffer, std::size_t count, std::size_t copies)
{
    // The copies lie one after another, so counter i of copy k is at k * count + i. With 3
    // counters and 2 copies, counter 1 is all[1] + all[4]. A failed read gives an empty vector,
    // which frame() takes as failure.
    std::vector<std::uint32_t> all(count * copies);
    if (!buffer.read(0, all.data(), all.size() * sizeof(std::uint32_t)))
        return {};
    for (std::size_t k = 1; k < copies; ++k)
        for (std::size_t i = 0; i < count; ++i)
            all[i] += all[k * count + i];
    all.resize(count);
    return all;
}

std::shared_ptr<ComputePipelineState> pipeline(Device& device, const Library& library, const char* name,
                                               std::string& error)
{
    const std::shared_ptr<Function> function = library.makeFunction(name);
    if (!function) {
        error = std::string("the preview program has no kernel ") + name;
        return nullptr;
    }
    return device.makeComputePipelineState(*function, error);
}

// One draw of a trace pass: a channel of the graded picture into a plane of the trace texture.
struct Draw {
    int channel;
    int plane;
};

// Draws of one pass add into the same accumulation buffer and are toned together into one image.
// The tone number and the colour go unchanged to the tone kernel.
struct Pass {
    std::vector<Draw> draws;
    int tone;
    std::array<float, 4> colour;
};

// Parade gives three passes of one plane each, and so three images. The coloured waveform gives
// one pass whose three channels go to planes 0, 1 and 2, and so a single image. The plain waveform
// draws channel 3 alone. Parade is tested first, so coloredWaveform has no effect on it.
std::vector<Pass> passesOf(VideoScope scope, const ScopeStyle& style)
{
    if (scope == VideoScope::parade)
        return {{{{0, 0}}, 2, {1.0f, 0.16f, 0.16f, 1.0f}},
                {{{1, 0}}, 2, {0.18f, 1.0f, 0.24f, 1.0f}},
                {{{2, 0}}, 2, {0.24f, 0.38f, 1.0f, 1.0f}}};
    if (style.coloredWaveform)
        return {{{{0, 0}, {1, 1}, {2, 2}}, 1, {0.0f, 0.0f, 0.0f, 0.0f}}};
    return {{{{3, 0}}, 0, {0.92f, 0.94f, 0.97f, 1.0f}}};
}

struct PendingImage {
    BufferPtr output;
    int width;
    int height;
};

// The lowest and highest level with a count, from the read-back grid.
void boundsFromCounts(ScopeTrace& trace)
{
    // The break leaves only the column loop: one filled cell is enough to settle a level, and the
    // search goes on with the next level. A trace without counts keeps the bounds it was
    // constructed with.
    for (int p = 0; p < trace.planes(); ++p)
        for (int l = 0; l < trace.levels; ++l)
            for (int x = 0; x < trace.columns; ++x)
                if (trace.at(p, l, x) != 0) {
                    trace.lowBin = std::min(trace.lowBin, l);
                    trace.highBin = std::max(trace.highBin, l);
                    break;
                }
}

// Whether the grade before curves gives a pixel the same whatever its place: no window acts there.
bool placeFree(const ColorEngine::Prepared& prepared)
{
    // Only the steps before the curve index are searched, as later ones cannot affect what enters
    // the curves. The clamp keeps the end iterator valid: a negative index gives an empty range,
    // which counts as place free, and one past the end takes in all steps.
    const auto& steps = *prepared.steps();
    const auto end = steps.begin() + std::clamp<std::ptrdiff_t>(prepared.curveIndex(), 0, std::ssize(steps));
    return std::none_of(steps.begin(), end, [](const ColorEngine::Prepared::Step& s) {
        return std::holds_alternative<ColorEngine::Prepared::WindowBegin>(s);
    });
}

} // namespace

std::shared_ptr<GPUPreview> GPUPreview::shared()
{
    // The static is initialised once, even when several threads arrive together. A failure is kept
    // too: the error is logged once and every later call returns the same null pointer without
    // trying again.
    static const std::shared_ptr<GPUPreview> instance = [] {
        std::string error;
        std::shared_ptr<GPUPreview> made = make(systemDefaultDevice(), error);
        if (!made)
            platform::system::log(platform::system::LogLevel::error, "Error: " + error);
        return made;
    }();
    return instance;
}

std::shared_ptr<GPUPreview> GPUPreview::make(const std::shared_ptr<Device>& device, std::string& error)
{
    if (!device) {
        error = "no GPU device";
        return nullptr;
    }
    std::shared_ptr<GPUPreview> made(new GPUPreview());
    made->m_device = device;
    made->m_queue = device->makeCommandQueue();
    if (!made->m_queue) {
        error = "no command queue";
        return nullptr;
    }
    const std::optional<KernelSource> source = previewKernelSource(error);
    if (!source) {
        error = "the preview kernels could not be read (" + error + ")";
        return nullptr;
    }
    const std::shared_ptr<Library> library = device->makeLibrary(*source, error);
    if (!library) {
        error = "the preview shaders did not compile (" + error + ")";
        return nullptr;
    }
    // Each pipeline is built only if the one before it succeeded, so `error` keeps the message of
    // the first failure and the single test of m_tone covers the whole chain. A new pipeline must
    // be linked in the same way, or its failure goes unnoticed.
    made->m_code = pipeline(*device, *library, "previewCode", error);
    made->m_apply = made->m_code ? pipeline(*device, *library, "mirandelApply", error) : nullptr;
    made->m_frame = made->m_apply ? pipeline(*device, *library, "mirandelFrame", error) : nullptr;
    made->m_histogram = made->m_frame ? pipeline(*device, *library, "previewHistogram", error) : nullptr;
    made->m_scope = made->m_histogram ? pipeline(*device, *library, "mirandelScope", error) : nullptr;
    made->m_columns = made->m_scope ? pipeline(*device, *library, "scopeColumns", error) : nullptr;
    made->m_merge = made->m_columns ? pipeline(*device, *library, "scopeMerge", error) : nullptr;
    made->m_lines = made->m_merge ? pipeline(*device, *library, "scopeTraceLines", error) : nullptr;
    made->m_tone = made->m_lines ? pipeline(*device, *library, "scopeTraceTone", error) : nullptr;
    if (!made->m_tone)
        return nullptr;
    made->m_gamut = GPUProgram::gamutLUTTexture(*device);
    if (!made->m_gamut) {
        error = "no gamut texture";
        return nullptr;
    }
    // This result is not tested here: without it frame() skips the spatial passes and runs the
    // main program from its start on the original picture.
    made->m_spatial = SpatialPasses::Pipelines::make(device, *library);
    return made;
}

std::size_t GPUPreview::cachedTableCount() const
{
    const std::lock_guard guard(m_lock);
    return m_tables.size();
}

std::shared_ptr<const std::vector<float>> GPUPreview::transferTables(const std::vector<int>& slots)
{
    const std::lock_guard guard(m_lock);
    auto found = m_tables.find(slots);
    // The lock is held while missing tables are computed, so two callers never compute the same
    // slots at once.
    std::shared_ptr<const std::vector<float>> tables =
        found != m_tables.end() ? found->second : std::make_shared<const std::vector<float>>(GPUProgram::tables(slots));
    // The size is tested before the insertion, so the map can reach maxCachedTables + 1 entries
    // before it is emptied. Clearing cannot invalidate tables in use, because each caller holds a
    // shared pointer; the current entry is put back just below.
    if (m_tables.size() > maxCachedTables)
        m_tables.clear();
    m_tables[slots] = tables;
    return tables;
}

std::size_t GPUPreview::sampleRows(std::size_t pixels, std::size_t width)
{
    // Room for one sample in seven pixels, rounded up, and then for whole rows of them, rounded up
    // again. 100 pixels at width 10 give 106 / 7 = 15 samples and (15 + 9) / 10 = 2 rows. The
    // width must not be zero.
    return ((pixels + 6) / 7 + width - 1) / width;
}

GPUPreview::FrameBuffers GPUPreview::frameBuffers(std::size_t pixels, std::size_t width)
{
    {
        const std::lock_guard guard(m_lock);
        // The spare set fits only if both pixel count and width match, since the sample rows
        // depend on the width. The exchange takes it out of the cache, so two frames running at
        // once never write to the same buffers.
        if (m_spareBuffers.pixels == pixels && m_spareBuffers.width == width)
            return std::exchange(m_spareBuffers, {});
    }
    Device& device = *m_device;
    FrameBuffers made;
    made.pixels = pixels;
    made.width = width;
    // Sixteen bytes hold four floats per pixel; the shown picture takes four bytes. Allocations
    // are not tested here, so a set may contain null buffers, and frame() checks each one before
    // use.
    for (BufferPtr* b : {&made.original, &made.graded, &made.code, &made.ranProgram, &made.ranDisplay})
        *b = device.makeBuffer(pixels * 16);
    made.shown = device.makeBuffer(pixels * 4);
    for (BufferPtr* b : {&made.samples, &made.ranSamples})
        *b = device.makeBuffer(sampleRows(pixels, width) * width * 16);
    return made;
}

void GPUPreview::keepFrameBuffers(FrameBuffers buffers)
{
    const std::lock_guard guard(m_lock);
    // Only one set is kept, and a later frame's set replaces it. Hand a set over only when the GPU
    // has finished with it, as the next frame may start writing to it at once.
    m_spareBuffers = std::move(buffers);
}

std::optional<GPUPreview::Frame> GPUPreview::frame(const std::vector<float>& rgba, int width, const Grade& grade,
                                                   std::optional<int> inspecting, CorrectionStage stage,
                                                   const std::vector<VideoScope>& scopes, const ScopeStyle& style,
                                                   bool histogram, const TraceSizes& traceSizes, float brightness)
{
    const ColorEngine::Prepared prepared(grade, inspecting, stage);
    std::optional<GPUProgram::PreviewPrograms> programs = GPUProgram::previewPrograms(prepared);
    if (!programs)
        return std::nullopt;
    const std::shared_ptr<const std::vector<float>> tables = transferTables(programs->tables);
    // A width below one is taken as one, which keeps the divisions by `w` below valid.
    const int w = std::max(width, 1);
    std::vector<ScopeTrace> traces;
    for (VideoScope s : scopes)
        traces.emplace_back(s, w, style);
    if (rgba.size() < 4)
        return std::nullopt;
    const std::size_t count = rgba.size() / 4;
    // Only full rows count here, while codeRows below rounds up. With 1000 pixels at width 300,
    // `rows` is 3 and codeRows is 4, so the buffers hold 1200 pixels although only 1000 are
    // written and read back.
    const int rows = int(count / std::size_t(w));
    Device& device = *m_device;

    // Whole rows: the op-list passes run over a grid of them.
    const std::size_t codeRows = (count + std::size_t(w) - 1) / std::size_t(w);
    FrameBuffers buffers = frameBuffers(codeRows * std::size_t(w), std::size_t(w));
    if (!buffers.original || !buffers.graded || !buffers.shown || !buffers.code || !buffers.ranProgram ||
        !buffers.ranDisplay || !buffers.samples || !buffers.ranSamples ||
        !buffers.original->write(0, rgba.data(), count * 16))
        return std::nullopt;
    const BufferPtr& original = buffers.original;
    const BufferPtr& graded = buffers.graded;
    const BufferPtr& shown = buffers.shown;
    BufferPtr tableBuffer = bufferOf(device, tables->data(), tables->size() * sizeof(float));
    BufferPtr program = bufferOf(device, programs->main);
    BufferPtr display = bufferOf(device, programs->display);
    BufferPtr beforeCurves = bufferOf(device, programs->beforeCurves);
    BufferPtr histogramCopies = counters(device, CurveHistogram::gpuCount, PREVIEW_HISTOGRAM_COPIES);
    std::shared_ptr<CommandBuffer> commands = m_queue->makeCommandBuffer();
    if (!tableBuffer || !program || !display || !beforeCurves || !histogramCopies || !commands)
        return std::nullopt;
    // One buffer per trace, in the order of `traces`, because the passes and the read-back both
    // pair them by index. A histogram trace gets a buffer as well, though no kernel counts into
    // it.
    std::vector<BufferPtr> countBuffers;
    for (const ScopeTrace& t : traces)
        countBuffers.push_back(counters(device, t.cellCount()));
    if (std::any_of(countBuffers.begin(), countBuffers.end(), [](const BufferPtr& b) { return !b; }))
        return std::nullopt;

    // Where spatial passes run, they carry out the first part of the program themselves. `input`
    // then becomes the storage of their result texture, and `resume` the word of the op list from
    // which the main pass goes on. Otherwise the program starts at word 0 on the original picture.
    BufferPtr input = original;
    int resume = 0;
    if (!programs->marks.empty() && m_spatial && rows > 0) {
        auto texture = device.makeTexture(
            TextureDescriptor::texture2D(PixelFormat::rgba32Float, std::size_t(w), std::size_t(rows)));
        if (!texture || !texture->replace(rgba.data(), std::size_t(w) * 16))
            return std::nullopt;
        const auto encoded = SpatialPasses::encode(*commands, *m_spatial, texture, program, programs->marks,
                                                   tableBuffer, m_gamut, w, PixelFormat::rgba32Float);
        if (!encoded)
            return std::nullopt;
        input = encoded->texture->storage();
        resume = encoded->resume;
    }

    GPUProgram::Monitors& monitors = programs->monitors;
    // The size has to be written before the parameters are copied into their GPU buffer below; a
    // later change would not reach the kernels.
    monitors.params[0] = float(w);
    monitors.params[1] = float(rows);
    // The frame's aid programs in its parameter order (from 9 on).
    const GPUProgram::Bytes* monitorPrograms[] = {&monitors.midRest,    &monitors.midEncode, &monitors.skinLight,
                                                  &monitors.falseLight, &monitors.keySource, &monitors.windowShow};
    BufferPtr midBeforeCurves = bufferOf(device, monitors.midBeforeCurves);
    BufferPtr params = bufferOf(device, monitors.params.data(), monitors.params.size() * sizeof(float));
    if (!params || !midBeforeCurves)
        return std::nullopt;
    std::vector<BufferPtr> monitorBuffers;
    for (const GPUProgram::Bytes* bytes : monitorPrograms)
        monitorBuffers.push_back(bufferOf(device, *bytes));
    if (std::any_of(monitorBuffers.begin(), monitorBuffers.end(), [](const BufferPtr& b) { return !b; }))
        return std::nullopt;
    std::shared_ptr<ComputeCommandEncoder> encoder = commands->makeComputeCommandEncoder();
    if (!encoder)
        return std::nullopt;
    records::FrameParams frameParams{};
    frameParams.count = int(count);
    // Where the grade before curves does not depend on the place, it runs over the histogram's
    // samples in one pass of the op list.
    const bool gradedSamples = histogram && placeFree(prepared);
    // The histogram kernel is told where its values come from: 0 means no histogram, 1 that the
    // samples have not been graded, and 2 that the third op-list pass has graded them into
    // ranSamples.
    frameParams.histogram = gradedSamples ? 2 : (histogram ? 1 : 0);
    frameParams.gamutSize = int(m_gamut->width());
    frameParams.windowCount = monitors.params[100] != 0.0f ? int(monitors.windowShow.size() / sizeof(float)) : 0;

    // The grade and the display conversion run first as whole-buffer passes of the op list, which
    // the CPU device runs many pixels at a time; the frame then adds the monitoring aids.
    const BufferPtr& code = buffers.code;
    const BufferPtr& ranProgram = buffers.ranProgram;
    const BufferPtr& ranDisplay = buffers.ranDisplay;
    // This pass comes first because `code` and `samples` are the sources of the op-list passes,
    // and nothing else here fills them. It runs one thread per real pixel, leaving out the padding
    // of a short last row.
    encoder->setComputePipelineState(m_code);
    encoder->setBuffer(input, 0, 0);
    encoder->setBuffer(code, 0, 1);
    encoder->setValue(frameParams, 2);
    encoder->setBuffer(original, 0, 3);
    encoder->setBuffer(buffers.samples, 0, 4);
    encoder->dispatchThreads({count, 1, 1}, {perPixelGroup, 1, 1});
    GPUProgram::Place place;
    place.width = w;
    // The grid includes a short last row, while pictureHeight counts only full rows and is at
    // least one.
    place.height = int(codeRows);
    place.pictureWidth = w;
    place.pictureHeight = std::max(rows, 1);
    place.gamutSize = frameParams.gamutSize;
    // The histogram's samples lie in rows of the frame's width; their places do not matter.
    GPUProgram::Place samplePlace = place;
    // The height comes from the same formula as the allocation, so the pass covers the sample
    // buffers exactly and does not run past them.
    samplePlace.height = int(sampleRows(buffers.pixels, buffers.width));
    struct ApplyPass {
        const BufferPtr& from;
        const BufferPtr& to;
        const BufferPtr& list;
        std::size_t listOffset;
        const GPUProgram::Place& place;
    };
    // The second pass reads what the first wrote, so their order is fixed. The sample pass stands
    // last so that a span of two leaves it out when the samples are not to be graded. `resume`
    // counts 4-byte words, hence the factor: word 10 starts at byte 40.
    const ApplyPass passes[] = {{code, ranProgram, program, resume * 4u, place},
                                {ranProgram, ranDisplay, display, 0, place},
                                {buffers.samples, buffers.ranSamples, beforeCurves, 0, samplePlace}};
    encoder->setComputePipelineState(m_apply);
    for (const ApplyPass& pass : std::span(passes, gradedSamples ? 3 : 2)) {
        encoder->setBuffer(pass.from, 0, 0);
        encoder->setBuffer(pass.to, 0, 1);
        encoder->setBuffer(tableBuffer, 0, 2);
        encoder->setBuffer(pass.list, pass.listOffset, 3);
        encoder->setTexture(m_gamut, 4);
        encoder->setValue(pass.place, 5);
        encoder->dispatchThreads({std::size_t(w), std::size_t(pass.place.height), 1}, {16, 16, 1});
    }

    encoder->setComputePipelineState(m_frame);
    encoder->setBuffer(input, 0, 0);
    encoder->setBuffer(graded, 0, 1);
    encoder->setBuffer(shown, 0, 2);
    encoder->setBuffer(tableBuffer, 0, 3);
    encoder->setBuffer(ranProgram, 0, 4);
    encoder->setBuffer(display, 0, 5);
    encoder->setValue(frameParams, 6);
    encoder->setBuffer(original, 0, 7);
    encoder->setBuffer(params, 0, 8);
    // The six aid programs take slots 9 to 14, in the order of monitorPrograms, and the gamut
    // texture and ranDisplay follow at 15 and 16. Adding a program would move into slot 15, so the
    // later slots would have to change in the kernel too.
    for (std::size_t i = 0; i < monitorBuffers.size(); ++i)
        encoder->setBuffer(monitorBuffers[i], 0, 9 + i);
    encoder->setTexture(m_gamut, 15);
    encoder->setBuffer(ranDisplay, 0, 16);
    // Each thread handles a run of PREVIEW_FRAME_RUN pixels. The division rounds up so that a
    // last, shorter run is not lost, and frameParams.count tells the kernel where the picture
    // ends.
    encoder->dispatchThreads({(count + PREVIEW_FRAME_RUN - 1) / PREVIEW_FRAME_RUN, 1, 1}, {perPixelGroup, 1, 1});
    if (histogram) {
        encoder->setComputePipelineState(m_histogram);
        encoder->setBuffer(input, 0, 0);
        encoder->setBuffer(original, 0, 1);
        encoder->setBuffer(tableBuffer, 0, 2);
        encoder->setBuffer(beforeCurves, 0, 3);
        encoder->setBuffer(midBeforeCurves, 0, 4);
        encoder->setBuffer(monitorBuffers[1], 0, 5); // midEncode
        encoder->setBuffer(params, 0, 6);
        encoder->setTexture(m_gamut, 7);
        encoder->setBuffer(histogramCopies, 0, 8);
        encoder->setValue(frameParams, 9);
        encoder->setBuffer(buffers.ranSamples, 0, 10);
        // One thread per copy of the counters, all in a single group; summedCopies() adds the
        // copies after the read-back.
        encoder->dispatchThreads({1, PREVIEW_HISTOGRAM_COPIES, 1}, {1, PREVIEW_HISTOGRAM_COPIES, 1});
    }
    // The scopes count the graded picture, so they have to follow the frame pass that is given
    // `graded` to fill.
    for (std::size_t t = 0; t < traces.size(); ++t) {
        if (traces[t].mode == VideoScope::histogram)
            continue;
        records::ScopeParams p{};
        p.width = w;
        p.count = int(count);
        p.mode = static_cast<int>(traces[t].mode);
        p.columns = traces[t].columns;
        p.levels = traces[t].levels;
        p.colored = traces[t].colored ? 1 : 0;
        p.chroma = float(traces[t].chromaScale);
        // The vectorscope's cells follow the colour, not the column: it alone counts atomically.
        const bool byColumns = traces[t].mode == VideoScope::waveform || traces[t].mode == VideoScope::parade;
        encoder->setComputePipelineState(byColumns ? m_columns : m_scope);
        encoder->setBuffer(graded, 0, 0);
        encoder->setBuffer(countBuffers[t], 0, 1);
        encoder->setValue(p, 2);
        if (byColumns) {
            // In mode 1 the work is divided over a third of the columns, so 600 columns make 200
            // parts. The group count rounds up to take in a last group that is not full, and every
            // group is dispatched once per counter copy.
            const std::size_t parts = std::size_t(p.mode == 1 ? p.columns / 3 : p.columns);
            const std::size_t groups = (parts + PREVIEW_SCOPE_GROUP - 1) / PREVIEW_SCOPE_GROUP;
            encoder->dispatchThreads({1, PREVIEW_COUNT_COPIES * groups, 1}, {1, 64, 1});
        } else {
            encoder->dispatchThreads({count, 1, 1}, {perPixelGroup, 1, 1});
        }
        // The merge runs for both counting kernels, with one thread per cell. It must come after
        // the counting, because the read-back takes only the first copy's cells from the start of
        // the buffer.
        encoder->setComputePipelineState(m_merge);
        encoder->setBuffer(countBuffers[t], 0, 0);
        encoder->setValue(p, 1);
        encoder->dispatchThreads({traces[t].cellCount(), 1, 1}, {perPixelGroup, 1, 1});
    }

    std::map<VideoScope, std::vector<PendingImage>> pending;
    for (VideoScope scope : scopes) {
        const auto size = traceSizes.find(scope);
        // Trace images are made only for scopes with a requested size that is large enough. At
        // least one full row is needed, as the tone scale divides by `rows`. A scope listed twice
        // gets its images once, though it has two entries in `traces`.
        if (w <= 1 || rows < 1 || scope == VideoScope::vectorscope || scope == VideoScope::histogram ||
            size == traceSizes.end() || size->second.width < minTraceSize || size->second.height < minTraceSize ||
            pending.count(scope))
            continue;
        const int tw = std::min(size->second.width, maxTraceWidth);
        const int th = std::min(size->second.height, maxTraceHeight);
        auto& images = pending[scope];
        for (const Pass& pass : passesOf(scope, style)) {
            // The highest plane drawn sets the number of planes: three for the coloured waveform,
            // one for the other passes.
            int planes = 1;
            for (const Draw& d : pass.draws)
                planes = std::max(planes, d.plane + 1);
            BufferPtr accumulated = counters(device, std::size_t(tw) * std::size_t(th) * std::size_t(planes));
            BufferPtr output = device.makeBuffer(std::size_t(tw) * std::size_t(th) * 4);
            // A failed allocation drops only this pass's image; the frame itself still succeeds.
            if (!accumulated || !output)
                continue;
            encoder->setComputePipelineState(m_lines);
            for (const Draw& d : pass.draws) {
                records::TraceParams p{};
                p.width = w;
                p.rows = rows;
                p.channel = d.channel;
                p.plane = d.plane;
                p.textureWidth = tw;
                p.textureHeight = th;
                p.planes = planes;
                encoder->setBuffer(graded, 0, 0);
                encoder->setBuffer(accumulated, 0, 1);
                encoder->setValue(p, 2);
                // The width is cut into strips, rounded up so that the columns left over at the
                // right edge get a strip of their own. Every strip is dispatched once per counter
                // copy.
                const std::size_t strips = std::size_t(tw + PREVIEW_TRACE_STRIP - 1) / PREVIEW_TRACE_STRIP;
                encoder->dispatchThreads({1, PREVIEW_COUNT_COPIES * strips, 1}, {1, 64, 1});
            }
            records::ToneParams tone{};
            tone.mode = pass.tone;
            tone.brightness = brightness;
            // The scale falls as more picture pixels land on each trace pixel, so brightness does
            // not depend on the two sizes. A 1920 by 1080 picture in a 512 by 256 trace gives
            // 0.237 * 0.267 * 0.05, about 0.0032. The casts keep the ratios from being cut to
            // whole numbers.
            tone.norm = float(double(th) / rows * (double(tw) / w) * 0.05);
            tone.width = tw;
            tone.height = th;
            tone.planes = planes;
            std::copy(pass.colour.begin(), pass.colour.end(), tone.color);
            // Toning reads the accumulated counts, so it has to follow all draws of the pass.
            encoder->setComputePipelineState(m_tone);
            encoder->setBuffer(output, 0, 0);
            encoder->setValue(tone, 1);
            encoder->setBuffer(accumulated, 0, 2);
            encoder->dispatchThreads({std::size_t(tw), std::size_t(th), 1}, {16, 16, 1});
            images.push_back({output, tw, th});
        }
    }
    encoder->endEncoding();
    commands->commit();
    // The calling thread blocks here until the GPU is done. Only then may the buffers be read or
    // handed on for reuse.
    commands->waitUntilCompleted();
    if (commands->status() != CommandBuffer::Status::completed) {
        platform::system::log(platform::system::LogLevel::error,
                              "Error: the preview frame failed (" + commands->error() + ")");
        return std::nullopt;
    }

    Frame result;
    result.bytes.resize(count * 4);
    if (!shown->read(0, result.bytes.data(), result.bytes.size()))
        return std::nullopt;
    // The move empties `buffers`, and with it the references `original`, `graded` and `shown`, so
    // the picture has to be read before this line. What is read below lies in buffers made for
    // this frame alone.
    keepFrameBuffers(std::move(buffers));
    for (std::size_t t = 0; t < traces.size(); ++t) {
        if (!countBuffers[t]->read(0, traces[t].counts.data(), traces[t].counts.size() * 4))
            return std::nullopt;
        boundsFromCounts(traces[t]);
    }
    result.traces = std::move(traces);
    if (histogram) {
        const std::vector<std::uint32_t> values =
            summedCopies(*histogramCopies, CurveHistogram::gpuCount, PREVIEW_HISTOGRAM_COPIES);
        if (values.empty())
            return std::nullopt;
        result.histogram = CurveHistogram::fromCounters(values);
    }
    // Images keep the order of their passes, so a parade lists red, green and blue. One that
    // cannot be read back is left out and the later ones move up, so an index identifies a pass
    // only when the list is complete.
    for (auto& [scope, images] : pending)
        for (const PendingImage& image : images) {
            Bitmap b{image.width, image.height, std::vector<std::uint8_t>(std::size_t(image.width) * image.height * 4)};
            if (image.output->read(0, b.bytes.data(), b.bytes.size()))
                result.traceImages[scope].push_back(std::move(b));
        }
    return result;
}

} // namespace preview
