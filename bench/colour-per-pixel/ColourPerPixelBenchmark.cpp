// Per-pixel evaluation of prepared colour-space transforms and primaries over a ramp of colours.

#include <vector>

#include <benchmark/benchmark.h>

#include "core/model/ColorSpaceTransformStep.hpp"
#include "core/model/ResolvePrimaries.hpp"
#include "tests/support/GradeBuilders.hpp"

namespace {

// Red rises from 0 to 1, green falls from 1 to 0 and blue runs from 0.1 to 0.6. Dividing by 4095
// rather than 4096 makes the last entry reach the end: {1, 0, 0.6}.
std::vector<RGB> ramp()
{
    std::vector<RGB> colours;
    for (int i = 0; i < 4096; ++i) {
        const double t = i / 4095.0;
        colours.push_back({t, 1.0 - t, 0.5 * t + 0.1});
    }
    return colours;
}

// The caller prepares the step before the loop, so only apply is timed. Nothing uses the results,
// and DoNotOptimize keeps the calls from being removed. One iteration covers the whole ramp, hence
// the item count of iterations times 4096.
template<class Step> void run(benchmark::State& state, const Step& step)
{
    const std::vector<RGB> colours = ramp();
    for (auto _ : state)
        for (const RGB& rgb : colours)
            benchmark::DoNotOptimize(step.apply(rgb));
    state.SetItemsProcessed(state.iterations() * std::int64_t(colours.size()));
}

void cameraToWorking(benchmark::State& state) { run(state, ColorEngine::CSTStep(builders::cameraInput())); }

void toneMappedDisplay(benchmark::State& state) { run(state, ColorEngine::CSTStep(ColorSpaceTransform::output)); }

void softShoulderDisplay(benchmark::State& state)
{
    run(state,
        ColorEngine::CSTStep(
            {Gamut::rec709, Transfer::linear, Gamut::rec709, Transfer::srgb, ToneMapping::soft, true, std::nullopt}));
}

void gamutLUTDisplay(benchmark::State& state)
{
    // A constant table is enough because the resulting colours are not checked. The step receives
    // its address, and the table lives until run returns.
    const ResolveGamutLUT::Table lut(ResolveGamutLUT::valueCount, 0.5f);
    run(state,
        ColorEngine::CSTStep({Gamut::davinci, Transfer::intermediate, Gamut::rec709, Transfer::gamma24,
                              ToneMapping::davinci, true, GamutMapping::saturationCompression},
                             &lut));
}

void fullPrimaries(benchmark::State& state)
{
    // Sets many controls together so that their combined cost is measured; the fields left out
    // keep their defaults.
    ResolvePrimaries p;
    p.lift = {0.02, 0, -0.01, 0.01};
    p.gamma = {0.1, 0, 0, -0.05};
    p.gain = {1.1, 1, 0.95, 1.05};
    p.contrast = 1.5;
    p.saturation = 60;
    p.shadow = {0.2, 0, -0.2};
    p.midtone = {0, 0.1, 0};
    p.highlight = {-0.1, 0, 0.1};
    p.temperature = 500;
    run(state, ResolvePrimaries::Prepared(p));
}

} // namespace

BENCHMARK(cameraToWorking);
BENCHMARK(toneMappedDisplay);
BENCHMARK(softShoulderDisplay);
BENCHMARK(gamutLUTDisplay);
BENCHMARK(fullPrimaries);
BENCHMARK_MAIN();
