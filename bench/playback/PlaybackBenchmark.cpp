// Sustained playback: a 1920 x 1080 ProRes 422 HQ clip at 23.976 fps played by the controller from
// start to end at each playback quality, every shown frame rendered with a typical grade and the
// waveform. Reports frames shown and dropped per second of playback and the decode share (the
// seconds the same frames take to decode and convert on their own, over the playback's seconds).
// The target is 24 shown frames a second with none dropped.
// Looped playback at full quality for QUORIN_BENCH_LOOP_SECONDS (60 by default) reports the
// process's resident memory (at the start, its highest, and its plateau: the median of the second
// half) and what holds it near the end; run it by itself, as the process's first benchmark.

#include <QApplication>
#include <QThreadPool>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include <malloc.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "app/preview/PlaybackPacing.hpp"
#include "app/preview/QtPictures.hpp"
#include "app/shell/App.hpp"
#include "platform/dispatch/Timer.hpp"
#include "platform/gpu/cpu/BlockPool.hpp"
#include "platform/media/FramePool.hpp"
#include "platform/media/SequentialReader.hpp"
#include "tests/support/EventLoopWait.hpp"
#include "tests/support/GradeBuilders.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/TestMedia.hpp"

namespace {

constexpr int kFrames = 96; // four seconds

QApplication& application()
{
    static int argc = 1;
    static char name[] = "bench-playback";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A home of its own: the playback quality and the autosave write there.
    static testing_support::TempDir home;
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, QByteArray::fromStdString(home.path().string()));
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

const std::filesystem::path& clip()
{
    static testing_support::TempDir folder;
    static const std::filesystem::path path = [] {
        const std::filesystem::path made = folder / "bench-playback-prores-hq.mov";
        testing_support::ffmpeg({"-f",          "lavfi",
                                 "-i",          "testsrc2=s=1920x1080:r=24000/1001",
                                 "-f",          "lavfi",
                                 "-i",          "sine=frequency=440:sample_rate=48000",
                                 "-frames:v",   std::to_string(kFrames),
                                 "-shortest",   "-pix_fmt",
                                 "yuv422p10le", "-c:v",
                                 "prores_ks",   "-profile:v",
                                 "3",           "-c:a",
                                 "pcm_s16le",   made.string()});
        return made;
    }();
    return path;
}

// Seconds to decode and convert every frame at the divisor's size, without showing them.
double decodeSeconds(int divisor)
{
    platform::media::SequentialReader::Options options;
    if (const auto size = preview::playbackSize(1920, 1080, divisor)) {
        options.width = size->first;
        options.height = size->second;
    }
    platform::media::SequentialReader reader(clip(), options);
    const platform::media::FramePool pool;
    const double start = platform::dispatch::monotonicSeconds();
    for (std::shared_ptr<platform::media::Frame> frame = pool.take(); reader.next(*frame); frame = pool.take()) {
        const preview::SourcePicture pixels(frame, &frame->image);
        benchmark::DoNotOptimize(preview::imageSharing(pixels).constBits());
    }
    return platform::dispatch::monotonicSeconds() - start;
}

// The clip selected in the controller with a typical grade, its first frame shown.
bool showClip(AppDelegate& app, benchmark::State& state)
{
    ClipRecord record;
    record.id = Uuid::random();
    record.name = "ProRes";
    record.path = clip().string();
    record.grade = builders::typicalGrade();
    app.project.clips = {record};
    app.project.selected = record.id;
    app.imageView->resize(960, 540);
    app.loadSource();
    if (testing_support::waitUntil([&] { return !app.frameLoading && !app.isRendering; }, 60000))
        return true;
    state.SkipWithError("the first frame did not load");
    return false;
}

void SustainedProResPlayback(benchmark::State& state)
{
    application();
    const int divisor = int(state.range(0));
    platform::Defaults::standard().set("PlaybackQuality", divisor);
    AppDelegate app;
    if (!showClip(app, state))
        return;
    double seconds = 0;
    int shown = 0;
    int dropped = 0;
    for (auto _ : state) {
        app.scrubber->setDoubleValue(app.scrubber->minValue());
        const double start = platform::dispatch::monotonicSeconds();
        app.playPreview();
        testing_support::waitUntil([&] { return !app.playing(); }, 120000);
        seconds += platform::dispatch::monotonicSeconds() - start;
        shown += app.playbackCounts.shown;
        dropped += app.playbackCounts.skipped;
        state.PauseTiming();
        testing_support::waitUntil([&] { return !app.frameLoading && !app.isRendering; }, 60000);
        state.ResumeTiming();
    }
    const double decode = decodeSeconds(divisor) * double(state.iterations());
    state.counters["shown_per_s"] = shown / seconds;
    state.counters["dropped_per_s"] = dropped / seconds;
    state.counters["decode_share"] = decode / seconds;
    app.stopPlayback();
    QThreadPool::globalInstance()->waitForDone();
}
BENCHMARK(SustainedProResPlayback)
    ->ArgName("divisor")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(2);

double residentMegabytes()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return double(resident) * double(sysconf(_SC_PAGE_SIZE)) / 1e6;
}

double loopSeconds()
{
    const char* text = std::getenv("QUORIN_BENCH_LOOP_SECONDS");
    const double seconds = text ? std::atof(text) : 0.0;
    return seconds > 0.0 ? seconds : 60.0;
}

// What holds the memory at one moment: the allocator's heap in use and kept free, its blocks mapped
// apart, and the CPU device's pool of freed buffers.
struct MemorySample {
    double resident = 0.0;
    double heapUsed = 0.0;
    double heapFree = 0.0;
    double mapped = 0.0;
    double devicePool = 0.0;
};

MemorySample memoryNow()
{
    const struct mallinfo2 heap = mallinfo2();
    return {residentMegabytes(), double(heap.uordblks) / 1e6, double(heap.fordblks) / 1e6,
            double(heap.hblkhd) / 1e6, double(platform::gpu::cpu::BlockPool::shared().heldBytes()) / 1e6};
}

void LoopedProResPlaybackMemory(benchmark::State& state)
{
    application();
    platform::Defaults::standard().set("PlaybackQuality", 1);
    AppDelegate app;
    if (!showClip(app, state))
        return;
    app.loopButton->setChecked(true);
    const double seconds = loopSeconds();
    std::vector<MemorySample> samples;
    double start = 0.0;
    for (auto _ : state) {
        start = residentMegabytes();
        app.scrubber->setDoubleValue(app.scrubber->minValue());
        app.playPreview();
        const double began = platform::dispatch::monotonicSeconds();
        double nextSample = began;
        testing_support::waitUntil(
            [&] {
                const double now = platform::dispatch::monotonicSeconds();
                if (now >= nextSample) {
                    samples.push_back(memoryNow());
                    nextSample = now + 0.25;
                }
                return !app.playing() || now - began >= seconds;
            },
            int(seconds * 1000) + 60000);
        if (!app.playing() || samples.empty()) {
            state.SkipWithError("looped playback stopped by itself");
            return;
        }
        app.stopPlayback();
    }
    std::vector<double> secondHalf;
    for (size_t i = samples.size() / 2; i < samples.size(); ++i)
        secondHalf.push_back(samples[i].resident);
    std::sort(secondHalf.begin(), secondHalf.end());
    const MemorySample& last = samples.back();
    state.counters["start_MB"] = start;
    state.counters["peak_MB"] =
        std::max_element(samples.begin(), samples.end(), [](const MemorySample& a, const MemorySample& b) {
            return a.resident < b.resident;
        })->resident;
    state.counters["plateau_MB"] = secondHalf[secondHalf.size() / 2];
    state.counters["heap_used_MB"] = last.heapUsed;
    state.counters["heap_free_MB"] = last.heapFree;
    state.counters["mapped_blocks_MB"] = last.mapped;
    state.counters["device_pool_MB"] = last.devicePool;
    QThreadPool::globalInstance()->waitForDone();
}
BENCHMARK(LoopedProResPlaybackMemory)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace

BENCHMARK_MAIN();
