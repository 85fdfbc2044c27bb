// A typical grade evaluated per pixel over a 1920 x 1080 frame on all cores, its preparation, and
// each CPU spatial correction on the same frame.

#include <benchmark/benchmark.h>

#include "bench/support/TypicalGrade.hpp"
#include "core/engine/LocalContrast.hpp"
#include "core/engine/NoiseReduction.hpp"
#include "core/engine/Picture.hpp"
#include "core/engine/PictureRows.hpp"
#include "core/engine/Prepared.hpp"
#include "core/engine/Sharpen.hpp"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

using bench_support::kCameraInput;
using bench_support::node;
using bench_support::typicalGrade;

// A smooth frame with some texture: gradients plus a fine checker.
ColorEngine::Picture frame()
{
    ColorEngine::Picture p(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            float* px = p.pixel(x, y);
            const float checker = ((x / 3 + y / 3) % 2) * 0.02f;
            px[0] = 0.2f + 0.5f * float(x) / kWidth + checker;
            px[1] = 0.3f + 0.4f * float(y) / kHeight + checker;
            px[2] = 0.45f + checker;
            px[3] = 1.0f;
        }
    return p;
}

void gradeEvaluation(benchmark::State& state)
{
    const ColorEngine::Prepared prepared(typicalGrade());
    const ColorEngine::Picture source = frame();
    ColorEngine::Picture graded(kWidth, kHeight);
    for (auto _ : state) {
        ColorEngine::forEachRow(kHeight, [&](int y) {
            for (int x = 0; x < kWidth; ++x) {
                const float* in = source.pixel(x, y);
                const PicturePlace place{(x + 0.5) / kWidth, (y + 0.5) / kHeight, double(kWidth) / kHeight};
                const RGB rgb = prepared.outputRGB({in[0], in[1], in[2]}, place);
                float* out = graded.pixel(x, y);
                out[0] = float(rgb.x);
                out[1] = float(rgb.y);
                out[2] = float(rgb.z);
                out[3] = in[3];
            }
        });
        benchmark::DoNotOptimize(graded.rgba.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(gradeEvaluation)->Unit(benchmark::kMillisecond)->UseRealTime();

void gradePreparation(benchmark::State& state)
{
    const Grade grade = typicalGrade();
    for (auto _ : state)
        benchmark::DoNotOptimize(ColorEngine::Prepared(grade));
}
BENCHMARK(gradePreparation)->Unit(benchmark::kMicrosecond);

void sharpening(benchmark::State& state)
{
    const ColorEngine::Picture source = frame();
    const SharpenSettings settings;
    for (auto _ : state)
        benchmark::DoNotOptimize(ColorEngine::sharpen::apply(settings, source));
}
BENCHMARK(sharpening)->Unit(benchmark::kMillisecond)->UseRealTime();

void localContrast(benchmark::State& state)
{
    const ColorEngine::Picture source = frame();
    const LocalContrastSettings settings{30, -20, 40, true};
    for (auto _ : state)
        benchmark::DoNotOptimize(ColorEngine::localContrast::apply(settings, source, kWidth));
}
BENCHMARK(localContrast)->Unit(benchmark::kMillisecond)->UseRealTime();

void noiseReduction(benchmark::State& state)
{
    const ColorEngine::Picture source = frame();
    const NoiseSettings settings;
    for (auto _ : state)
        benchmark::DoNotOptimize(ColorEngine::noiseReduction::apply(settings, source, kWidth));
}
BENCHMARK(noiseReduction)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
