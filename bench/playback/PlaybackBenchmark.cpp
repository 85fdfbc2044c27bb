// Sustained playback: a 1920 x 1080 ProRes 422 HQ clip at 23.976 fps played by the controller from
// start to end at each playback quality, every shown frame rendered with a typical grade and the
// waveform. Reports frames shown and dropped per second of playback and the decode share (the
// seconds the same frames take to decode and convert on their own, over the playback's seconds).
// The target is 24 shown frames a second with none dropped.

#include <QApplication>
#include <QThreadPool>
#include <filesystem>

#include <benchmark/benchmark.h>

#include "app/preview/PlaybackPacing.hpp"
#include "app/preview/QtPictures.hpp"
#include "app/shell/App.hpp"
#include "platform/dispatch/Timer.hpp"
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
    const double start = platform::dispatch::monotonicSeconds();
    while (std::optional<platform::media::Frame> frame = reader.next()) {
        auto pixels = std::make_shared<const platform::media::Image>(std::move(frame->image));
        benchmark::DoNotOptimize(preview::imageSharing(pixels).constBits());
    }
    return platform::dispatch::monotonicSeconds() - start;
}

void SustainedProResPlayback(benchmark::State& state)
{
    application();
    const int divisor = int(state.range(0));
    platform::Defaults::standard().set("PlaybackQuality", divisor);
    AppDelegate app;
    ClipRecord record;
    record.id = Uuid::random();
    record.name = "ProRes";
    record.path = clip().string();
    record.grade = builders::typicalGrade();
    app.project.clips = {record};
    app.project.selected = record.id;
    app.imageView->resize(960, 540);
    app.loadSource();
    if (!testing_support::waitUntil([&] { return !app.frameLoading && !app.isRendering; }, 60000)) {
        state.SkipWithError("the first frame did not load");
        return;
    }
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

} // namespace

BENCHMARK_MAIN();
