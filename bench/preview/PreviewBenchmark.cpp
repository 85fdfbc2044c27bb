// One 1920 x 1080 preview frame of the typical grade with its scopes (waveform with its trace
// image, parade, vectorscope, curve histogram): through the GPU preview on the CPU device and on
// OpenCL, and through the CPU renderer. The target is 1/24 s a frame with the waveform.

#include <cmath>

#include <benchmark/benchmark.h>

#include "app/preview/GPUPreview.hpp"
#include "app/preview/Preview.hpp"
#include "tests/support/GradeBuilders.hpp"

namespace {

using namespace preview;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// The image is built on the first call and kept in a static; each call hands back a copy of the
// SourcePicture that was made from it.
SourcePicture frame()
{
    static const SourcePicture picture = [] {
        auto image = std::make_shared<platform::media::Image>();
        image->width = kWidth;
        image->height = kHeight;
        // The width is converted before multiplying, so the whole product is computed in size_t:
        // 1920 x 1080 x 4 is 8,294,400 floats.
        image->rgba.resize(std::size_t(kWidth) * kHeight * 4);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // Pixels are stored row by row with four floats each. For x = 2, y = 1 the offset
                // is (1920 + 2) x 4 = 7688.
                float* p = image->rgba.data() + (std::size_t(y) * kWidth + std::size_t(x)) * 4;
                const float u = float(x) / kWidth;
                const float v = float(y) / kHeight;
                // Red varies mainly along a row, green only from row to row and blue with both, so
                // the scopes get spread-out values. The top left pixel is (0.3, 0.35, 0.4, 1), and
                // no channel leaves the range 0 to 1.
                p[0] = 0.3f + 0.4f * u + 0.05f * std::sin(float(x) * 0.37f);
                p[1] = 0.35f + 0.3f * v;
                p[2] = 0.4f + 0.2f * (1.0f - u) * v;
                p[3] = 1.0f;
            }
        return SourcePicture(image);
    }();
    return picture;
}

// The choices build on each other: `all` contains what `waveform` asks for.
enum class Scopes { none, waveform, all };

RenderOptions options(Scopes scopes)
{
    RenderOptions o;
    o.grade = builders::typicalGrade();
    // Leaving early keeps the scope modes and trace sizes at their defaults, with only the grade
    // set.
    if (scopes == Scopes::none)
        return o;
    o.scopeModes = {VideoScope::waveform};
    o.traceSizes = {{VideoScope::waveform, {760, 300}}};
    if (scopes == Scopes::all) {
        // Parade gets both a mode and a trace size, while the vectorscope gets a mode only.
        // Together with the waveform that makes three modes and two trace sizes.
        o.scopeModes.push_back(VideoScope::parade);
        o.scopeModes.push_back(VideoScope::vectorscope);
        o.traceSizes[VideoScope::parade] = {760, 300};
    }
    return o;
}

void previewOnDevice(benchmark::State& state, platform::gpu::Backend backend, Scopes scopes)
{
    std::string error;
    const auto device = platform::gpu::device(backend);
    const auto gpu = device ? GPUPreview::make(device, error) : nullptr;
    if (!gpu) {
        state.SkipWithError(("no GPU preview: " + error).c_str());
        return;
    }
    // This limit is set on the class and not carried in RenderOptions. Each benchmark sets it
    // before its loop, so a result does not depend on which benchmark ran before.
    Preview::setWaveformMaxSize(kWidth);
    const RenderOptions o = options(scopes);
    for (auto _ : state) {
        // The outputs are created anew for each frame, so nothing accumulates between iterations.
        // The histogram goes in holding a value, not as an empty optional, whichever scopes are
        // chosen.
        std::vector<ScopeTrace> traces;
        std::optional<CurveHistogram> histogram = CurveHistogram();
        TraceImages images;
        const Bitmap picture = Preview::render(frame(), o, gpu.get(), traces, histogram, images);
        benchmark::DoNotOptimize(picture.bytes.data());
        // Missing trace images count as a fallback only when a scope was requested. With
        // Scopes::none an empty `images` is expected and just the picture is checked.
        if (picture.empty() || (scopes != Scopes::none && images.empty()))
            state.SkipWithError("the GPU preview fell back to the CPU renderer");
    }
}

// This path needs no device and passes no TraceImages, so unlike previewOnDevice it has no skip
// and no fallback check.
void cpuRenderer(benchmark::State& state, Scopes scopes)
{
    Preview::setWaveformMaxSize(kWidth);
    const RenderOptions o = options(scopes);
    for (auto _ : state) {
        std::vector<ScopeTrace> traces;
        std::optional<CurveHistogram> histogram = CurveHistogram();
        const Bitmap picture = Preview::renderOnCpu(frame(), o, traces, histogram);
        benchmark::DoNotOptimize(picture.bytes.data());
    }
}

using platform::gpu::Backend;
// The picture-only run is the baseline: subtracting it from the waveform run on the same device
// gives the cost of that scope.
void BM_PreviewPictureOnly_CpuDevice(benchmark::State& s) { previewOnDevice(s, Backend::cpu, Scopes::none); }
void BM_PreviewWaveform_CpuDevice(benchmark::State& s) { previewOnDevice(s, Backend::cpu, Scopes::waveform); }
void BM_PreviewAllScopes_CpuDevice(benchmark::State& s) { previewOnDevice(s, Backend::cpu, Scopes::all); }
void BM_PreviewWaveform_OpenCL(benchmark::State& s) { previewOnDevice(s, Backend::opencl, Scopes::waveform); }
void BM_CpuRendererWaveform(benchmark::State& s) { cpuRenderer(s, Scopes::waveform); }
void BM_CpuRendererAllScopes(benchmark::State& s) { cpuRenderer(s, Scopes::all); }

// Real time is reported so that work on other threads or on the device is included, which matters
// when comparing with a per-frame time budget.
BENCHMARK(BM_PreviewPictureOnly_CpuDevice)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PreviewWaveform_CpuDevice)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PreviewAllScopes_CpuDevice)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PreviewWaveform_OpenCL)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CpuRendererWaveform)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CpuRendererAllScopes)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
