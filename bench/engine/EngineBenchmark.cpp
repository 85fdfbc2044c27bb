// A typical grade evaluated per pixel over a 1920 x 1080 frame on all cores, its preparation, and
// each CPU spatial correction on the same frame.

#include <benchmark/benchmark.h>

#include "core/engine/LocalContrast.hpp"
#include "core/engine/NoiseReduction.hpp"
#include "core/engine/Picture.hpp"
#include "core/engine/PictureRows.hpp"
#include "core/engine/Prepared.hpp"
#include "core/engine/Sharpen.hpp"
#include "tests/support/GradeBuilders.hpp"
#include "tests/support/TestPictures.hpp"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

using builders::typicalGrade;

// Edges, a ramp and some noise over the whole frame.
ColorEngine::Picture frame() { return testing_support::edgesAndNoise(kWidth, kHeight, 0.04f); }

// The grade is prepared before the loop, which leaves that cost to gradePreparation and times only
// the evaluation of the pixels.
void gradeEvaluation(benchmark::State& state)
{
    const ColorEngine::Prepared prepared(typicalGrade());
    const ColorEngine::Picture source = frame();
    ColorEngine::Picture graded(kWidth, kHeight);
    for (auto _ : state) {
        // Rows may run at the same time: each writes only its own row of graded, while prepared
        // and source are only read.
        ColorEngine::forEachRow(kHeight, [&](int y) {
            for (int x = 0; x < kWidth; ++x) {
                const float* in = source.pixel(x, y);
                // Pixel centres as fractions of the frame, then its aspect ratio. The first x is
                // 0.5 / 1920, about 0.00026, and the last 1919.5 / 1920, so neither edge is
                // touched. Without the cast to double, 1920 / 1080 would be 1 instead of about
                // 1.78.
                const PicturePlace place{(x + 0.5) / kWidth, (y + 0.5) / kHeight, double(kWidth) / kHeight};
                const RGB rgb = prepared.outputRGB({in[0], in[1], in[2]}, place);
                float* out = graded.pixel(x, y);
                out[0] = float(rgb.x);
                out[1] = float(rgb.y);
                out[2] = float(rgb.z);
                // outputRGB yields three channels only, so the fourth is carried over from the
                // source.
                out[3] = in[3];
            }
        });
        benchmark::DoNotOptimize(graded.rgba.data());
    }
    // iterations() is 64 bits wide and comes first, so the product is not computed in int, which
    // 2,073,600 pixels a frame would overflow after about a thousand iterations.
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
// Wall-clock time, since the CPU time of the calling thread would miss the work done on other
// threads.
BENCHMARK(gradeEvaluation)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each iteration builds and destroys a fresh Prepared from the same grade.
void gradePreparation(benchmark::State& state)
{
    const Grade grade = typicalGrade();
    for (auto _ : state)
        benchmark::DoNotOptimize(ColorEngine::Prepared(grade));
}
BENCHMARK(gradePreparation)->Unit(benchmark::kMicrosecond);

// The source is made once and stays const, so each iteration corrects the same frame rather than
// the result of the one before.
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
