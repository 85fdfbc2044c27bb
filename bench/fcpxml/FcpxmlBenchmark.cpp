// Reading a generated FCPXML document that makes N clips as the reader counts them against its cap
// (timeline clips, those inside compound clips and multicam angles, and every multicam use's cut):
// asset clips, compound clips of two clips, multicam clips of four angles, and connected clips,
// on one spine. "per_clip" is the figure to compare across sizes: a linear import keeps it flat.
// A document one clip above the cap is a case of its own: the reader must refuse it.

#include <malloc.h>

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/timeline/FinalCutTimeline.hpp"

namespace {

constexpr int kAssets = 200;
constexpr int kCompounds = 50;
constexpr int kMulticams = 20;
constexpr int kAngles = 4;

std::string time(int tenths) { return std::to_string(tenths) + "/10s"; }

std::string assetClip(int asset, int offsetTenths, const std::string& inner = "")
{
    return "<asset-clip ref=\"a" + std::to_string(asset) + "\" offset=\"" + time(offsetTenths) + "\" start=\"" +
        time(asset % 30) + "\" duration=\"2s\" name=\"Clip " + std::to_string(asset) + "\">" + inner +
        "<adjust-volume amount=\"-3dB\"/></asset-clip>";
}

std::string resources()
{
    std::string xml = "<resources>";
    for (int a = 0; a < kAssets; ++a)
        xml += "<asset id=\"a" + std::to_string(a) + "\" name=\"A" + std::to_string(a) +
            "\" start=\"0s\" duration=\"600s\" hasVideo=\"1\"><media-rep kind=\"original-media\" "
            "src=\"file:///media/Shoot%20Day/A" +
            std::to_string(a) + ".mov\"/></asset>";
    // Two clips end to end, both inside the 4 s that each use shows.
    for (int c = 0; c < kCompounds; ++c)
        xml += "<media id=\"c" + std::to_string(c) + "\" name=\"Compound " + std::to_string(c) +
            "\"><sequence tcStart=\"0s\"><spine>" + assetClip(c, 0) + assetClip(c + 1, 20) +
            "</spine></sequence></media>";
    for (int m = 0; m < kMulticams; ++m) {
        xml += "<media id=\"m" + std::to_string(m) + "\" name=\"Multicam " + std::to_string(m) +
            "\"><multicam tcStart=\"0s\">";
        for (int angle = 0; angle < kAngles; ++angle)
            xml += "<mc-angle name=\"Cam " + std::to_string(angle) + "\" angleID=\"id" + std::to_string(angle) +
                "\"><asset-clip ref=\"a" + std::to_string(angle) + "\" offset=\"0s\" duration=\"600s\"/></mc-angle>";
        xml += "</multicam></media>";
    }
    return xml + "</resources>";
}

// One spine item and the clips it makes.
struct Item {
    std::string xml;
    long clips = 0;
};

Item item(int i, bool multicamUsed)
{
    const int offset = i * 40;
    switch (i % 10) {
    case 3:
        return {"<ref-clip ref=\"c" + std::to_string(i % kCompounds) + "\" offset=\"" + time(offset) +
                    "\" duration=\"4s\"/>",
                2};
    case 5:
        return {assetClip(i % kAssets, offset,
                          "<asset-clip ref=\"a1\" lane=\"1\" offset=\"" + time(i % 30) + "\" duration=\"1s\"/>"),
                2};
    case 7:
        // A cut; the first use of a multicam also reads its angles' clips.
        return {"<mc-clip ref=\"m" + std::to_string(i % kMulticams) + "\" offset=\"" + time(offset) + "\" start=\"" +
                    time(i % 3000) + "\" duration=\"2s\"><mc-source angleID=\"id" + std::to_string(i % kAngles) +
                    "\" srcEnable=\"all\"/></mc-clip>",
                multicamUsed ? 1 : 1 + kAngles};
    default: return {assetClip(i % kAssets, offset), 1};
    }
}

// A document that makes exactly `clips` clips; items that would pass the count become plain clips.
std::string document(long clips)
{
    std::string xml = "<?xml version=\"1.0\"?>\n<fcpxml version=\"1.11\">" + resources() +
        "<library><event><project name=\"Bench\"><sequence tcStart=\"0s\"><spine>";
    std::vector<bool> multicamUsed(kMulticams, false);
    long made = 0;
    for (int i = 0; made < clips; ++i) {
        Item next = item(i, multicamUsed[size_t(i % kMulticams)]);
        if (made + next.clips > clips)
            next = {assetClip(i % kAssets, i * 40), 1};
        else if (i % 10 == 7)
            multicamUsed[size_t(i % kMulticams)] = true;
        made += next.clips;
        xml += next.xml;
    }
    return xml + "</spine></sequence></project></event></library></fcpxml>";
}

// The clips a timeline holds as the cap counts them.
long counted(const FinalCutTimeline::Timeline& timeline)
{
    long total = long(timeline.clips.size());
    for (const ClipRecord& clip : timeline.clips)
        total += clip.cuts ? long(clip.cuts->size()) : 0;
    return total;
}

void perClip(benchmark::State& state, long clips, size_t bytes)
{
    state.counters["clips"] = double(clips);
    state.counters["per_clip"] = benchmark::Counter(
        double(clips), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["bytes"] = double(bytes);
}

void readDocument(benchmark::State& state)
{
    const long clips = long(state.range(0));
    const std::string xml = document(clips);
    std::vector<FinalCutTimeline::Timeline> timelines;
    for (auto _ : state) {
        // Every size reads into memory fresh from the system, as one import does: small sizes
        // would otherwise reuse what the allocator kept from the iteration before.
        state.PauseTiming();
        timelines.clear();
        malloc_trim(0);
        state.ResumeTiming();
        try {
            timelines = FinalCutTimeline::read(xml, std::nullopt);
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            return;
        }
        if (timelines.size() != 1 || counted(timelines.front()) != clips) {
            state.SkipWithError("the document did not make the clips it was written with");
            return;
        }
    }
    state.SetComplexityN(clips);
    perClip(state, clips, xml.size());
}

// One clip more than the cap allows: refused with the reader's error, after the walk got that far.
void refuseAboveTheCap(benchmark::State& state)
{
    const long clips = FinalCutTimeline::kMaxClips + 1;
    const std::string xml = document(clips);
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(FinalCutTimeline::read(xml, std::nullopt));
            state.SkipWithError("a document above the cap was read");
            return;
        } catch (const FinalCutTimeline::DocumentError&) {
        }
    }
    perClip(state, clips, xml.size());
    state.counters["refused"] = 1;
}

} // namespace

BENCHMARK(readDocument)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(50000)
    ->Arg(FinalCutTimeline::kMaxClips)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(refuseAboveTheCap)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
