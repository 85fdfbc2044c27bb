// One 3840 x 2160 frame of the typical grade through the plug-in as an editor renders it (the test
// host's render path: one state, then full-width tiles of 256 rows on 8 threads), on the CPU device
// and on OpenCL, beside the application's preview of the same grade and frame on the same device.

#include <cmath>
#include <memory>

#include <benchmark/benchmark.h>

#include "app/preview/GPUPreview.hpp"
#include "core/link/LinkGradeFiles.hpp"
#include "plugin/ServiceEffects.hpp"
#include "tests/support/GradeBuilders.hpp"
#include "tools/fxhost/EffectInstance.hpp"
#include "tools/fxhost/TileRender.hpp"

namespace {

constexpr int32_t kWidth = 3840;
constexpr int32_t kHeight = 2160;
// A 2160-row frame divides into eight bands of 256 rows with 112 rows left over, so the row count
// is not a multiple of the tile height.
constexpr int32_t kTileRows = 256;
constexpr unsigned kThreads = 8;

// The static is filled by the first call and later calls return the same object by reference. Both
// benchmarks call this before their timed loops, so the cost of building the picture stays out of
// the measurements and the plug-in and the preview read identical pixels.
const fxhost::Frame& frame()
{
    static const fxhost::Frame picture = [] {
        fxhost::Frame f(kWidth, kHeight);
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                const float u = float(x) / kWidth;
                const float v = float(y) / kHeight;
                // With u and v in 0 up to just under 1, red stays within 0.25 to 0.75, green
                // within 0.35 to 0.65 and blue within 0.4 to 0.6. At x = 1920, y = 1080 both are
                // 0.5, giving green 0.5, blue 0.45 and red 0.5 plus the ripple, which repeats
                // about every 17 columns.
                f.at(x, y) = {0.3f + 0.4f * u + 0.05f * std::sin(float(x) * 0.37f), 0.35f + 0.3f * v,
                              0.4f + 0.2f * (1.0f - u) * v, 1.0f};
            }
        return f;
    }();
    return picture;
}

// Returns null both when no class has the wanted name and when the parameter refuses the encoded
// grade. The reason in `why` is dropped, so the caller reports one message for both cases.
std::unique_ptr<fxhost::EffectInstance> clipEffect()
{
    for (const auto& effectClass : ServiceEffects::classes())
        if (std::string_view(effectClass.className) == "MirandelEditorPlugIn") {
            auto effect = std::make_unique<fxhost::EffectInstance>(effectClass, fxhost::HostOptions{});
            std::string why;
            // The grade travels as an encoded value in parameter 40, so the effect gets it through
            // its parameters and not as a Grade object.
            if (!effect->parameters().assign(40, FinalCutLink::encode(builders::typicalGrade()).value(), why))
                return nullptr;
            return effect;
        }
    return nullptr;
}

void pluginFrame(benchmark::State& state, platform::gpu::Backend backend)
{
    if (!platform::gpu::device(backend)) {
        state.SkipWithError("no such device");
        return;
    }
    // One instance serves the whole run, so creating it and assigning the grade are not timed.
    const auto effect = clipEffect();
    if (!effect) {
        state.SkipWithError("the clip effect took no grade");
        return;
    }
    fxhost::RenderOptions options;
    options.tileSize = kTileRows;
    // A tile as wide as the frame means the picture is split by rows only.
    options.tileWidth = kWidth;
    options.threads = kThreads;
    options.pixelFormat = platform::fxplug::kFxPixelFormat_RGBAh;
    // Any backend other than cpu selects the OpenCL device here, so a further backend would need
    // its own case.
    options.deviceRegistryID =
        backend == platform::gpu::Backend::cpu ? platform::fxplug::kFxDevice_CPU : platform::fxplug::kFxDevice_OpenCL;
    // The first frame builds the device's kernels and the grade's program.
    if (const fxhost::RenderResult first = fxhost::renderFrame(effect->effect(), frame(), options); !first.ok()) {
        state.SkipWithError(first.failure.c_str());
        return;
    }
    // Frame after frame into the same output, as an editor renders and as the preview keeps its buffers.
    fxhost::RenderResult result;
    for (auto _ : state) {
        fxhost::renderFrame(effect->effect(), frame(), options, result);
        benchmark::DoNotOptimize(result.output.pixels.data());
        if (!result.ok())
            state.SkipWithError(result.failure.c_str());
    }
}

void previewFrame(benchmark::State& state, platform::gpu::Backend backend)
{
    std::string error;
    const auto device = platform::gpu::device(backend);
    // `error` is filled by make at most. Without a device make is not called and the message ends
    // after its colon.
    const auto gpu = device ? preview::GPUPreview::make(device, error) : nullptr;
    if (!gpu) {
        state.SkipWithError(("no GPU preview: " + error).c_str());
        return;
    }
    // The preview reads a flat float array, so the pixels are unpacked once, before timing: 3840 x
    // 2160 x 4 is 33,177,600 floats, reserved up front to avoid regrowth.
    std::vector<float> rgba;
    rgba.reserve(frame().pixels.size() * 4);
    for (const fxhost::Pixel& p : frame().pixels)
        rgba.insert(rgba.end(), {p.r, p.g, p.b, p.a});
    const Grade grade = builders::typicalGrade();
    // This untimed frame uses the same arguments as the timed ones, so extra first-frame work
    // falls outside the loop. Keep both calls alike when changing either.
    if (!gpu->frame(rgba, kWidth, grade, std::nullopt, CorrectionStage::curves, {}, {}, false)) {
        state.SkipWithError("the preview made no frame");
        return;
    }
    for (auto _ : state) {
        const auto shown = gpu->frame(rgba, kWidth, grade, std::nullopt, CorrectionStage::curves, {}, {}, false);
        benchmark::DoNotOptimize(shown);
        if (!shown)
            state.SkipWithError("the preview made no frame");
    }
}

using platform::gpu::Backend;
// BENCHMARK registers functions that take only the state, so each wrapper fixes a backend.
void BM_PluginFrame_CpuDevice(benchmark::State& s) { pluginFrame(s, Backend::cpu); }
void BM_PluginFrame_OpenCL(benchmark::State& s) { pluginFrame(s, Backend::opencl); }
void BM_PreviewFrame_CpuDevice(benchmark::State& s) { previewFrame(s, Backend::cpu); }
void BM_PreviewFrame_OpenCL(benchmark::State& s) { previewFrame(s, Backend::opencl); }

// Wall-clock time is what counts here, because CPU time of the calling thread would miss work done
// on other threads or on the device. The order of registration puts plug-in and preview side by
// side for each device.
BENCHMARK(BM_PluginFrame_CpuDevice)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PreviewFrame_CpuDevice)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PluginFrame_OpenCL)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PreviewFrame_OpenCL)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
