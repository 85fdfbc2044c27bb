// Adopting a timeline read from Final Cut: the shown main window takes the timeline's clips and is
// drawn with its strip, from the call to the drawn window (deferred deletions of the old strip
// included). `Adopt` takes a timeline the application has not seen; `Readopt` takes the same
// timeline again, so every clip is matched against the graded clips before it. Reports the time per
// clip and the longest the main thread then stays away from its event loop while the thumbnails
// fill in behind (`stall_ms`, over the first second after the window is drawn).

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTimer>
#include <algorithm>

#include <benchmark/benchmark.h>

#include "app/shell/App.hpp"
#include "bench/support/OffscreenApplication.hpp"
#include "tests/support/TestMedia.hpp"

namespace {

QApplication& application() { return bench::offscreenApplication("bench-adoption"); }

// Clips of one real media file, four seconds each, every tenth run of five inside a compound clip.
FinalCutTimeline::Timeline timeline(int clips, const std::string& name)
{
    const std::string media = testing_support::testClip(testing_support::TestClip::h264).string();
    FinalCutTimeline::Timeline made;
    made.name = name;
    for (int i = 0; i < clips; ++i) {
        ClipRecord clip;
        clip.id = Uuid::random();
        clip.name = "A" + std::to_string(i) + "_C001";
        clip.path = media + (i % 2 ? "" : "#" + std::to_string(i % 97));
        clip.sourceIn = (i % 13) * 0.1;
        clip.seconds = *clip.sourceIn;
        clip.sourceDuration = 0.5;
        clip.timelineStart = i * 0.5;
        if (i % 50 < 5)
            clip.container = ClipContainer{ClipContainer::Kind::compound, "Scene " + std::to_string(i / 50), {}};
        made.clips.push_back(std::move(clip));
    }
    return made;
}

struct ShownApp {
    ShownApp()
    {
        app.makeMainWindow();
        app.window->resize(1920, 1080);
        app.window->show();
        QApplication::processEvents();
    }
    ~ShownApp()
    {
        app.window->hide();
        QApplication::processEvents();
    }
    AppDelegate app;
};

// The adoption, up to the drawn window.
double adopt(AppDelegate& app, const FinalCutTimeline::Timeline& timeline)
{
    QElapsedTimer clock;
    clock.start();
    app.useTimeline(timeline);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    app.window->repaint();
    return double(clock.nsecsElapsed()) * 1e-9;
}

// The longest gap between turns of the event loop over `seconds`.
double longestStall(double seconds)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    tick.start(2);
    while (clock.nsecsElapsed() < qint64(seconds * 1e9))
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return double(longest) * 1e-6;
}

void run(benchmark::State& state, bool again)
{
    application();
    const int clips = int(state.range(0));
    double stall = 0;
    double total = 0;
    // Every timeline is one the application has not stored before.
    static int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto shown = std::make_unique<ShownApp>();
        const FinalCutTimeline::Timeline read = timeline(clips, "Bench " + std::to_string(clips) + "-" +
                                                                    std::to_string(round++));
        if (again)
            shown->app.useTimeline(read);
        QApplication::processEvents();
        state.ResumeTiming();
        const double seconds = adopt(shown->app, read);
        state.SetIterationTime(seconds);
        total += seconds;
        state.PauseTiming();
        stall = std::max(stall, longestStall(1.0));
        if (shown->app.project.clips.size() != std::size_t(clips)) {
            state.SkipWithError("the adopted project does not hold the timeline's clips");
            break;
        }
        shown.reset();
        state.ResumeTiming();
    }
    state.counters["per_clip_us"] = total * 1e6 / double(clips) / double(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["stall_ms"] = stall;
}

void Adopt(benchmark::State& state) { run(state, false); }
void Readopt(benchmark::State& state) { run(state, true); }

BENCHMARK(Adopt)->Arg(100)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(Readopt)->Arg(100)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace

BENCHMARK_MAIN();
