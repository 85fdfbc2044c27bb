/*
 * Renders a source picture to preview bytes, collecting scope traces and a curve histogram on the
 * way. prepare validates the input, chooses the size, creates the traces and fetches scaled
 * samples; render then tries the GPU and falls back to renderFloat, which renderOnCpu uses
 * directly. Samples are premultiplied, so the pixel code divides alpha out, works on straight
 * colour and multiplies it back when writing. The sample cache and the size limit are shared by
 * the whole process and guarded by a mutex and an atomic. Demo charts and a colour probe complete
 * the set.
 */
#include "app/preview/Preview.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>


#include "app/preview/PreviewMonitorPixel.hpp"
#include "app/preview/ScopeMaths.hpp"
#include "core/engine/GPUProgramTables.hpp"
#include "core/engine/Prepared.hpp"
#include "core/engine/StepsOnPicture.hpp"
#include "core/link/GradeCheck.hpp"
#include "core/model/ColorEngineGamuts.hpp"
#include "core/model/TransferFormulas.hpp"
#include "platform/media/ImageOps.hpp"
#include "platform/threads/ParallelFor.hpp"
#include "platform/threads/UsableCores.hpp"

namespace preview::Preview {
namespace {

using scope_maths::roundHalfAway;

constexpr int minWaveformMaxSize = 1280;
constexpr int maxWaveformMaxSize = 3840;

// Atomic because it may be changed while a render runs; prepare reads it once, so one render keeps
// one size.
std::atomic<int> g_waveformMaxSize{defaultWaveformMaxSize};

// The float samples of the last source drawn, at the size it was drawn. The source is not held:
// a playback frame goes back to its pool as soon as the preview lets it go.
struct SampleCache {
    std::mutex lock;
    // Tells whether the cached samples belong to the requested picture; once that picture is gone,
    // lock() gives null and matches no live source.
    std::weak_ptr<const platform::media::Image> image;
    PixelSize size;
    std::shared_ptr<std::vector<float>> samples;
    std::vector<float> rows; // the rows scaled on the way
};

SampleCache& sampleCache()
{
    static SampleCache cache;
    return cache;
}

// The lock covers only the lookup and the store, not the scaling. Two callers may therefore scale
// the same picture at once, and the later store wins. The pointer returned for an unscaled picture
// shares ownership of the image itself, so the image lives as long as its samples are in use.
std::shared_ptr<const std::vector<float>> samplesOf(const SourcePicture& image, PixelSize size)
{
    // At its own size the picture is its samples.
    if (image->width == size.width && image->height == size.height)
        return {image, &image->rgba};
    SampleCache& cache = sampleCache();
    std::shared_ptr<std::vector<float>> samples;
    std::vector<float> rows;
    {
        const std::lock_guard guard(cache.lock);
        if (cache.image.lock() == image && cache.size == size)
            return cache.samples;
        // Samples that nobody holds any more are scaled again in their own storage, so that
        // playback allocates nothing per frame here either.
        if (cache.samples.use_count() == 1)
            samples = std::move(cache.samples);
        // When the samples are still held elsewhere, this only gives up the cache's share, and the
        // holder's data stays untouched. Writing into them instead would change a picture that is
        // being rendered.
        cache.samples.reset();
        rows.swap(cache.rows);
    }
    if (!samples)
        samples = std::make_shared<std::vector<float>>();
    platform::media::Image scaled;
    // Lends the old storage to the image so that its capacity can be reused; the swap after
    // scaling takes the result back.
    scaled.rgba.swap(*samples);
    platform::media::resizedInto(*image, size.width, size.height, scaled, rows);
    samples->swap(scaled.rgba);
    const std::lock_guard guard(cache.lock);
    cache.image = image;
    cache.size = size;
    cache.samples = samples;
    cache.rows.swap(rows);
    return samples;
}

std::uint8_t outputByte(double v)
{
    if (!std::isfinite(v))
        return 0;
    return std::uint8_t(std::clamp(roundHalfAway(v * 255.0), 0, 255));
}

// Colour is clamped before alpha is applied, so 1.4 at alpha 0.5 gives 0.5, not 0.7. Non-finite
// channels are passed on as NaN, which outputByte writes as 0; clamping alone would turn an
// infinite value into full brightness.
void writePixel(std::uint8_t* out, const std::array<double, 3>& display, double a)
{
    for (std::size_t c = 0; c < 3; ++c)
        out[c] = outputByte(std::isfinite(display[c]) ? std::min(std::clamp(display[c], 0.0, 1.0) * a, 1.0) : NAN);
    // Tested before the min, which would turn an infinite alpha into an opaque 1.
    out[3] = std::isinf(a) ? 0 : outputByte(std::min(a, 1.0));
}

// Made once on the CPU device and kept until the process ends, so raw pointers into its storage
// stay valid between renders.
const platform::gpu::Texture& cpuGamut()
{
    static const std::shared_ptr<platform::gpu::Texture> texture =
        GPUProgram::gamutLUTTexture(*platform::gpu::cpuDevice());
    return *texture;
}

// What every band reads: the source, the graded picture of the steps and the aids' programs.
struct Frame {
    // A reference, like `prepared` below: both objects must outlive the frame and the bands that
    // read it.
    const std::vector<float>& samples;
    int width;
    int height;
    const ColorEngine::Prepared& prepared;
    ColorEngine::Picture code;
    // Filled only when `monitors` is set; gradePixel must not read it otherwise.
    ColorEngine::Picture graded;
    std::optional<MonitorFrame> monitors;
};

// Divides alpha out: 0.3 at alpha 0.5 becomes 0.6. Pixels whose alpha is zero, negative or NaN are
// skipped, which also avoids the division by zero.
ColorEngine::Picture codeValues(const std::vector<float>& samples, int width, int height)
{
    ColorEngine::Picture code(width, height);
    for (std::size_t i = 0; i < std::size_t(width) * std::size_t(height); ++i) {
        const float a = samples[i * 4 + 3];
        if (!(a > 0.0f))
            continue;
        for (std::size_t c = 0; c < 3; ++c)
            code.rgba[i * 4 + c] = float(double(samples[i * 4 + c]) / double(a));
        code.rgba[i * 4 + 3] = a;
    }
    return code;
}

struct Band {
    std::vector<ScopeTrace> traces;
    std::optional<CurveHistogram> histogram;
};

// Grades one pixel in one of two ways: with monitor programs it combines the already graded
// picture with the ungraded code values, without them it runs the curves directly. It writes only
// to its own band and its own four output bytes, so bands need no lock.
void gradePixel(const Frame& f, std::size_t i, Band& band, std::uint8_t* out)
{
    const double a = f.samples[i * 4 + 3];
    // Leaves the bytes at the zeros the output was filled with and keeps the pixel out of the
    // histogram and traces.
    if (!(a > 0.0))
        return;
    const float* code = f.code.rgba.data() + i * 4;
    const RGB rgb{code[0], code[1], code[2]};
    // Counts from the index in the whole frame, so the chosen pixels do not depend on how many
    // bands there are.
    if (band.histogram && i % 7 == 0) {
        const RGB u = f.prepared.curveInput(rgb);
        band.histogram->record({u.x, u.y, u.z});
    }
    const int column = int(i % std::size_t(f.width));
    const int row = int(i / std::size_t(f.width));
    std::array<double, 3> graded{};
    std::array<double, 3> display{};
    if (f.monitors) {
        const float* g = f.graded.rgba.data() + i * 4;
        const MonitoredPixel p =
            monitorPixel(*f.monitors, {g[0], g[1], g[2], float(a)}, {code[0], code[1], code[2], float(a)}, column, row);
        graded = {p.graded[0], p.graded[1], p.graded[2]};
        display = {p.display[0], p.display[1], p.display[2]};
    } else {
        const RGB o = f.prepared.outputFromCurves(f.prepared.curveInput(rgb));
        // Rounded to float, the precision that the graded picture of the other branch is stored
        // in.
        graded = {double(float(o.x)), double(float(o.y)), double(float(o.z))};
        const RGB d = f.prepared.previewRGB({graded[0], graded[1], graded[2]});
        display = {d.x, d.y, d.z};
    }
    // Traces take the graded values, not the display values that go into the bytes.
    for (ScopeTrace& t : band.traces)
        t.record(graded, column, f.width);
    writePixel(out, display, a);
}

// Dividing and then multiplying by alpha again is not idle: it lets writePixel clamp the straight
// colour. A premultiplied 0.6 at alpha 0.5 is 1.2, clamped to 1 and written as 0.5.
void bypassPixel(const std::vector<float>& samples, std::size_t i, std::uint8_t* out)
{
    const double a = samples[i * 4 + 3];
    if (!(a > 0.0))
        return;
    std::array<double, 3> rgb{};
    for (std::size_t c = 0; c < 3; ++c)
        rgb[c] = samples[i * 4 + c] / a;
    writePixel(out, rgb, a);
}

// Bands of rows over the processors, each with its own traces and histogram, merged in band order.
template<typename Body>
void forEachPixel(int width, int height, std::vector<ScopeTrace>& traces, std::optional<CurveHistogram>& histogram,
                  const Body& body)
{
    const int processors = int(platform::threads::usableCores());
    // No more bands than rows, so each band has at least one.
    const int n = std::min(processors, height);
    // Bands start as copies of `traces`, so these must be empty on entry, or their counts would be
    // merged in again for each band. prepare sees to that.
    std::vector<Band> bands(std::size_t(n), Band{traces, histogram ? std::optional(CurveHistogram()) : std::nullopt});
    platform::threads::parallelFor(0, n, [&](int k) {
        // Ten rows in four bands split at 0, 2, 5, 7 and 10, with no gap or overlap. The 64-bit
        // product cannot overflow as an int product could.
        const std::size_t first = std::size_t(std::int64_t(k) * height / n) * std::size_t(width);
        const std::size_t end = std::size_t(std::int64_t(k + 1) * height / n) * std::size_t(width);
        for (std::size_t i = first; i < end; ++i)
            body(i, bands[std::size_t(k)]);
    });
    for (const Band& band : bands) {
        for (std::size_t t = 0; t < traces.size(); ++t)
            traces[t].merge(band.traces[t]);
        if (histogram && band.histogram)
            histogram->merge(*band.histogram);
    }
}

Bitmap renderFloat(const std::vector<float>& samples, PixelSize size, const RenderOptions& options,
                   std::vector<ScopeTrace>& traces, std::optional<CurveHistogram>& histogram)
{
    // The zero fill matters: pixels without positive alpha are never written.
    std::vector<std::uint8_t> output(std::size_t(size.width) * std::size_t(size.height) * 4, 0);
    if (options.bypass) {
        // Bypass records nothing, so the caller's histogram is kept out of the merge; prepare has
        // made no traces either.
        std::optional<CurveHistogram> none;
        forEachPixel(size.width, size.height, traces, none,
                     [&](std::size_t i, Band&) { bypassPixel(samples, i, output.data() + i * 4); });
        return make(std::move(output), size.width, size.height);
    }
    const ColorEngine::Prepared prepared(options.grade, options.inspecting, options.stage);
    Frame frame{samples, size.width, size.height, prepared, codeValues(samples, size.width, size.height), {}, {}};
    // Without programs, `monitors` stays empty and gradePixel computes each pixel from `prepared`
    // alone.
    if (std::optional<GPUProgram::PreviewPrograms> programs = GPUProgram::previewPrograms(prepared)) {
        frame.graded = ColorEngine::runStepsOnPicture(prepared, frame.code, size.width);
        MonitorFrame monitors{std::move(*programs), {}, nullptr, 2};
        // Reads the list from its new place, since `programs` has just been moved from.
        monitors.tables = GPUProgram::tables(monitors.programs.tables);
        monitors.gamut = static_cast<const float*>(cpuGamut().storage()->contents());
        monitors.gamutSize = int(cpuGamut().width());
        // The picture size is filled in here because previewPrograms receives only the prepared
        // grade.
        monitors.programs.monitors.params[0] = float(size.width);
        monitors.programs.monitors.params[1] = float(size.height);
        frame.monitors = std::move(monitors);
    }
    forEachPixel(size.width, size.height, traces, histogram,
                 [&](std::size_t i, Band& band) { gradePixel(frame, i, band, output.data() + i * 4); });
    return make(std::move(output), size.width, size.height);
}

struct Prepared {
    PixelSize size;
    std::shared_ptr<const std::vector<float>> samples;
};

// Both checks come before the traces are cleared, so a RenderError leaves the caller's traces as
// they were. A bypassed render ignores the grade and therefore skips its range check.
Prepared prepare(const SourcePicture& source, const RenderOptions& options, std::vector<ScopeTrace>& traces)
{
    if (!source || source->empty() ||
        source->rgba.size() != std::size_t(source->width) * std::size_t(source->height) * 4)
        throw RenderError("the source picture is empty");
    if (!options.bypass && !GradeCheck::accepts(options.grade))
        throw RenderError("the grade has values out of range");
    // Traces are made for the scaled width, because gradePixel records columns of the scaled
    // picture.
    const PixelSize size = renderSize(source->width, source->height, waveformMaxSize());
    traces.clear();
    if (!options.bypass)
        for (VideoScope mode : options.scopeModes)
            traces.emplace_back(mode, size.width, options.style);
    return {size, samplesOf(source, size)};
}

// The linear colour of the chart at a row and column.
std::array<double, 3> chartColour(int r, int c)
{
    static constexpr double patches[6][3] = {{0.65, 0.10, 0.08}, {0.08, 0.55, 0.18}, {0.06, 0.12, 0.70},
                                             {0.65, 0.48, 0.06}, {0.52, 0.09, 0.45}, {0.08, 0.50, 0.58}};
    // Runs from 0 at column 0 to 1 at column 959.
    const double x = c / 959.0;
    if (r < 180) {
        const double v = std::pow(x, 2.2);
        return {v, v, v};
    }
    if (r < 360) {
        // Patches are 160 columns wide, so column 500 falls in patch 3; the min keeps columns from
        // 960 on inside the table. Brightness rises from 0.25 at row 180 to just under 1 at row
        // 359.
        const int p = std::min(c / 160, 5);
        const double s = 0.25 + 0.75 * (r - 180) / 180.0;
        return {patches[p][0] * s, patches[p][1] * s, patches[p][2] * s};
    }
    return {0.03 + 0.55 * x, 0.03 + 0.31 * x, 0.03 + 0.19 * x};
}

} // namespace

int waveformMaxSize() { return g_waveformMaxSize.load(); }

// Out-of-range sizes are pulled in, not refused: 600 becomes 1280 and 5000 becomes 3840.
void setWaveformMaxSize(int size) { g_waveformMaxSize = std::clamp(size, minWaveformMaxSize, maxWaveformMaxSize); }

PixelSize renderSize(int width, int height, int maxSize)
{
    // Capped at 1 so that small pictures are never enlarged: 2560 x 1440 at a limit of 1280 gives
    // 1280 x 720. The 1 in the inner max prevents a division by zero.
    const double scale = std::min(double(maxSize) / std::max({width, height, 1}), 1.0);
    return {std::max(int(scale * width), 1), std::max(int(scale * height), 1)};
}

// A value in `histogram` on entry is the request for one. `traceImages` is written only when the
// GPU delivers a frame, so after a CPU render it still holds what the caller passed. `brightness`
// and `traceSizes` likewise reach only the GPU.
Bitmap render(const SourcePicture& source, const RenderOptions& options, GPUPreview* gpu,
              std::vector<ScopeTrace>& traces, std::optional<CurveHistogram>& histogram, TraceImages& traceImages)
{
    const Prepared p = prepare(source, options, traces);
    if (!options.bypass && gpu) {
        std::optional<GPUPreview::Frame> frame =
            gpu->frame(*p.samples, p.size.width, options.grade, options.inspecting, options.stage, options.scopeModes,
                       options.style, histogram.has_value(), options.traceSizes, options.brightness);
        if (frame) {
            traces = std::move(frame->traces);
            traceImages = std::move(frame->traceImages);
            if (histogram && frame->histogram)
                histogram = std::move(frame->histogram);
            return make(std::move(frame->bytes), p.size.width, p.size.height);
        }
    }
    return renderFloat(*p.samples, p.size, options, traces, histogram);
}

Bitmap renderOnCpu(const SourcePicture& source, const RenderOptions& options, std::vector<ScopeTrace>& traces,
                   std::optional<CurveHistogram>& histogram)
{
    const Prepared p = prepare(source, options, traces);
    return renderFloat(*p.samples, p.size, options, traces, histogram);
}

Bitmap make(std::vector<std::uint8_t> bytes, int width, int height)
{
    // The signs are checked first, since a negative side would turn into a huge unsigned number in
    // the product.
    if (width <= 0 || height <= 0 || bytes.size() != std::size_t(width) * std::size_t(height) * 4)
        throw std::invalid_argument("picture bytes do not match the picture size");
    return Bitmap{width, height, std::move(bytes)};
}

Bitmap demo(int index)
{
    // Filled with 255 so that alpha is already opaque; the loop writes only the three colour
    // bytes.
    std::vector<std::uint8_t> bytes(std::size_t(demoWidth) * demoHeight * 4, 255);
    for (int r = 0; r < demoHeight; ++r)
        for (int c = 0; c < demoWidth; ++c) {
            std::array<double, 3> colour = chartColour(r, c);
            // Index 1 gives the chart in Sony primaries with S-Log3 encoding, any other index
            // gives it sRGB-encoded.
            if (index == 1) {
                const Vec3 sony = ColorEngine::rec709ToSony * Vec3{colour[0], colour[1], colour[2]};
                colour = {ColorEngine::encodeSLog3(sony.x), ColorEngine::encodeSLog3(sony.y),
                          ColorEngine::encodeSLog3(sony.z)};
            } else {
                for (double& v : colour)
                    v = ColorEngine::encodeSRGB(v);
            }
            std::uint8_t* p = bytes.data() + (std::size_t(r) * demoWidth + std::size_t(c)) * 4;
            for (std::size_t k = 0; k < 3; ++k)
                p[k] = std::uint8_t(std::clamp(roundHalfAway(colour[k] * 255.0), 0, 255));
        }
    return make(std::move(bytes), demoWidth, demoHeight);
}

// The chart is opaque, so its values count as premultiplied without a further step.
SourcePicture demoSource(int index)
{
    const Bitmap chart = demo(index);
    auto image = std::make_shared<platform::media::Image>();
    image->width = chart.width;
    image->height = chart.height;
    image->rgba.resize(chart.bytes.size());
    std::transform(chart.bytes.begin(), chart.bytes.end(), image->rgba.begin(),
                   [](std::uint8_t b) { return float(b) / 255.0f; });
    return image;
}

// Averages the straight colour of up to nine pixels around a point given as fractions of the
// picture's sides. At a corner only the four pixels inside count.
std::optional<std::array<double, 3>> sample(const platform::media::Image& image, double x, double y)
{
    if (image.empty() || image.rgba.size() != std::size_t(image.width) * std::size_t(image.height) * 4 ||
        !std::isfinite(x) || !std::isfinite(y))
        return std::nullopt;
    // Clamped while still a double, because converting one too large for an int is undefined. The
    // margin of 2 keeps far-off points outside: at width + 2 even the leftmost column tested,
    // width + 1, lies beyond the picture.
    const int cx = int(std::clamp(x * image.width, -2.0, double(image.width) + 2.0));
    const int ry = int(std::clamp(y * image.height, -2.0, double(image.height) + 2.0));
    std::array<double, 3> sum{};
    int count = 0;
    for (int py = ry - 1; py <= ry + 1; ++py)
        for (int px = cx - 1; px <= cx + 1; ++px) {
            if (px < 0 || py < 0 || px >= image.width || py >= image.height)
                continue;
            const float* p = image.pixel(px, py);
            if (!(p[3] > 0.0f))
                continue;
            // Each visible pixel weighs the same, however low its alpha.
            for (std::size_t c = 0; c < 3; ++c)
                sum[c] += double(p[c]) / double(p[3]);
            ++count;
        }
    // The whole neighbourhood was outside the picture or transparent.
    if (count == 0)
        return std::nullopt;
    for (double& v : sum)
        v /= count;
    return sum;
}

} // namespace preview::Preview
