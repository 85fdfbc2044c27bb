// Reading a generated FCPXML document of N timeline items: asset clips, compound clips (two clips
// each) and multicam clips (four angles) on one spine with connected clips. "per_clip" is the
// figure to compare across sizes: a linear import keeps it flat.

#include <string>

#include <benchmark/benchmark.h>

#include "app/timeline/FinalCutTimeline.hpp"

namespace {

constexpr int kAssets = 200;
constexpr int kCompounds = 50;
constexpr int kMulticams = 20;

std::string time(int tenths) { return std::to_string(tenths) + "/10s"; }

std::string assetClip(int asset, int offsetTenths, const std::string& inner = "")
{
    return "<asset-clip ref=\"a" + std::to_string(asset) + "\" offset=\"" + time(offsetTenths) + "\" start=\"" +
        time(asset % 30) + "\" duration=\"2s\" name=\"Clip " + std::to_string(asset) + "\">" + inner +
        "<adjust-volume amount=\"-3dB\"/></asset-clip>";
}

std::string document(int items)
{
    std::string xml = "<?xml version=\"1.0\"?>\n<fcpxml version=\"1.11\"><resources>";
    for (int a = 0; a < kAssets; ++a)
        xml += "<asset id=\"a" + std::to_string(a) + "\" name=\"A" + std::to_string(a) +
            "\" start=\"0s\" duration=\"600s\" hasVideo=\"1\"><media-rep kind=\"original-media\" "
            "src=\"file:///media/Shoot%20Day/A" +
            std::to_string(a) + ".mov\"/></asset>";
    for (int c = 0; c < kCompounds; ++c)
        xml += "<media id=\"c" + std::to_string(c) + "\" name=\"Compound " + std::to_string(c) +
            "\"><sequence tcStart=\"0s\"><spine>" + assetClip(c, 0) + assetClip(c + 1, 20) +
            "</spine></sequence></media>";
    for (int m = 0; m < kMulticams; ++m) {
        xml += "<media id=\"m" + std::to_string(m) + "\" name=\"Multicam " + std::to_string(m) +
            "\"><multicam tcStart=\"0s\">";
        for (int angle = 0; angle < 4; ++angle)
            xml += "<mc-angle name=\"Cam " + std::to_string(angle) + "\" angleID=\"id" + std::to_string(angle) +
                "\"><asset-clip ref=\"a" + std::to_string(angle) + "\" offset=\"0s\" duration=\"600s\"/></mc-angle>";
        xml += "</multicam></media>";
    }
    xml += "</resources><library><event><project name=\"Bench\"><sequence tcStart=\"0s\"><spine>";
    for (int i = 0; i < items; ++i) {
        const int offset = i * 20;
        if (i % 10 == 3)
            xml += "<ref-clip ref=\"c" + std::to_string(i % kCompounds) + "\" offset=\"" + time(offset) +
                "\" duration=\"2s\"/>";
        else if (i % 10 == 7)
            xml += "<mc-clip ref=\"m" + std::to_string(i % kMulticams) + "\" offset=\"" + time(offset) + "\" start=\"" +
                time(i % 3000) + "\" duration=\"2s\"><mc-source angleID=\"id" + std::to_string(i % 4) +
                "\" srcEnable=\"all\"/></mc-clip>";
        else if (i % 10 == 5)
            xml += assetClip(i % kAssets, offset,
                             "<asset-clip ref=\"a1\" lane=\"1\" offset=\"" + time(i % 30) + "\" duration=\"1s\"/>");
        else
            xml += assetClip(i % kAssets, offset);
    }
    xml += "</spine></sequence></project></event></library></fcpxml>";
    return xml;
}

void readDocument(benchmark::State& state)
{
    const std::string xml = document(static_cast<int>(state.range(0)));
    size_t clips = 0;
    for (auto _ : state) {
        const auto timelines = FinalCutTimeline::read(xml, std::nullopt);
        clips = timelines.front().clips.size();
        benchmark::DoNotOptimize(clips);
    }
    state.SetComplexityN(state.range(0));
    state.counters["clips"] = static_cast<double>(clips);
    state.counters["per_clip"] = benchmark::Counter(
        static_cast<double>(clips), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["bytes"] = static_cast<double>(xml.size());
}

} // namespace

BENCHMARK(readDocument)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

BENCHMARK_MAIN();
