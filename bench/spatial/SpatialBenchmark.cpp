// The spatial passes of a grade with sharpening, local contrast, noise reduction and a qualifier
// with a blurred matte over a 1920 x 1080 frame, on the CPU device and on OpenCL, beside the CPU
// spatial corrections on the same frame and, for what a user would otherwise run, the ffmpeg
// program's unsharp and bilateral filters on 16-bit planar frames of the same size (they take no
// float frames).

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/FfmpegPeer.hpp"
#include "core/engine/GPUProgram.hpp"
#include "core/engine/GPUProgramTables.hpp"
#include "core/engine/LocalContrast.hpp"
#include "core/engine/NoiseReduction.hpp"
#include "core/engine/Picture.hpp"
#include "core/engine/Prepared.hpp"
#include "core/engine/Sharpen.hpp"
#include "core/engine/SpatialPasses.hpp"
#include "core/model/CorrectionStage.hpp"
#include "tests/support/GradeBuilders.hpp"
#include "tests/support/TestPictures.hpp"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// The benchmark's grade with the flow's tools `tools` only; all of them by default.
Grade spatialGrade(std::vector<std::string> tools = {})
{
    Grade s;
    s.exposure = 0.3;
    s.sharpen = SharpenSettings{};
    s.noise = NoiseSettings{};
    ResolvePrimaries primaries;
    primaries.shadows = 30;
    primaries.highlights = -20;
    primaries.midDetail = 25;
    s.primaries = primaries;
    QualifierSettings qualifier;
    qualifier.hueCenter = 30;
    qualifier.hueWidth = 20;
    qualifier.finesse = MatteFinesse{10, 5, 5, 5, 95};
    s.qualifier = qualifier;
    using builders::stage;
    if (tools.empty())
        tools = {Flow::qualifier, stage(CorrectionStage::exposure), Flow::noiseReduction, Flow::sharpen,
                 stage(CorrectionStage::wheels)};
    return builders::graded({builders::flow(std::move(tools), s)});
}

// Edges, a ramp, some noise and an orange patch for the qualifier.
ColorEngine::Picture frame() { return testing_support::patchPicture(kWidth, kHeight); }

// The passes of `grade` on `backend`, into textures of `format`.
void runPasses(benchmark::State& state, platform::gpu::Backend backend, platform::gpu::PixelFormat format,
               const Grade& grade)
{
    using namespace platform::gpu;
    const auto device = platform::gpu::device(backend);
    if (!device) {
        state.SkipWithError("no OpenCL device");
        return;
    }
    const auto pipelines = SpatialPasses::pipelines(device);
    const ColorEngine::Prepared prepared(grade);
    const auto compiled = GPUProgram::compileWithMarks(prepared);
    if (!pipelines || !compiled) {
        state.SkipWithError("no pipelines or no op list");
        return;
    }
    const std::vector<float> tableValues = GPUProgram::tables(compiled->slots);
    const auto program = device->makeBuffer(compiled->program.data(), compiled->program.size());
    const auto tables = device->makeBuffer(tableValues.data(), tableValues.size() * sizeof(float));
    const auto gamut = GPUProgram::gamutLUTTexture(*device);
    const auto input = device->makeTexture(TextureDescriptor::texture2D(PixelFormat::rgba32Float, kWidth, kHeight));
    const ColorEngine::Picture source = frame();
    input->replace(source.rgba.data(), input->descriptor().bytesPerRow());
    const auto queue = device->makeCommandQueue();
    for (auto _ : state) {
        auto commands = queue->makeCommandBuffer();
        const auto encoded = SpatialPasses::encode(*commands, *pipelines, input, program, compiled->marks, tables,
                                                   gamut, kWidth, format);
        commands->commit();
        commands->waitUntilCompleted();
        if (!encoded || commands->status() != CommandBuffer::Status::completed) {
            state.SkipWithError("the passes failed");
            return;
        }
        benchmark::DoNotOptimize(encoded->texture.get());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// Argument 0: the backend (0 the CPU device, 1 OpenCL); argument 1: 1 for half-float textures.
void spatialPasses(benchmark::State& state)
{
    using platform::gpu::PixelFormat;
    runPasses(state, state.range(0) == 0 ? platform::gpu::Backend::cpu : platform::gpu::Backend::opencl,
              state.range(1) ? PixelFormat::rgba16Float : PixelFormat::rgba32Float, spatialGrade());
}
BENCHMARK(spatialPasses)
    ->ArgNames({"opencl", "half"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Each correction of that grade alone on the CPU device in float textures, with the op-list
// segment before it: where the time of the whole goes.
void spatialPass(benchmark::State& state, std::vector<std::string> tools)
{
    runPasses(state, platform::gpu::Backend::cpu, platform::gpu::PixelFormat::rgba32Float,
              spatialGrade(std::move(tools)));
}
BENCHMARK_CAPTURE(spatialPass, qualifier, std::vector<std::string>{Flow::qualifier})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(spatialPass, noiseReduction, std::vector<std::string>{Flow::noiseReduction})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(spatialPass, sharpen, std::vector<std::string>{Flow::sharpen})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(spatialPass, localContrast, std::vector<std::string>{builders::stage(CorrectionStage::wheels)})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The CPU spatial corrections of the same grade, one after the other, on the same frame.
void cpuCorrections(benchmark::State& state)
{
    const ColorEngine::Picture source = frame();
    const SharpenSettings sharpen;
    const NoiseSettings noise;
    const LocalContrastSettings local{30, -20, 25, true};
    for (auto _ : state) {
        const ColorEngine::Picture denoised = ColorEngine::noiseReduction::apply(noise, source, kWidth);
        const ColorEngine::Picture sharpened = ColorEngine::sharpen::apply(sharpen, denoised);
        benchmark::DoNotOptimize(ColorEngine::localContrast::apply(local, sharpened, kWidth).rgba.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(cpuCorrections)->Unit(benchmark::kMillisecond)->UseRealTime();

// The ffmpeg program's filters on as many threads as the process may use.
void ffmpegFilter(benchmark::State& state, const char* filter)
{
    bench_support::ffmpegFilter(state, {kWidth, kHeight, "yuv444p16le", 0}, filter);
}
// A 13 x 13 unsharp mask on luma and chroma; a bilateral filter of spatial sigma 7 (the noise
// reduction's at this width).
BENCHMARK_CAPTURE(ffmpegFilter, unsharp, "unsharp=13:13:1.0:13:13:0.5")
    ->Name("ffmpeg/unsharp")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(ffmpegFilter, bilateral, "bilateral=sigmaS=7:sigmaR=0.1")
    ->Name("ffmpeg/bilateral")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

} // namespace

BENCHMARK_MAIN();
