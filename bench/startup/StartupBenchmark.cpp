// Start-up of the application: the process started, run to its shown and drawn main window, and
// ended, in a fresh home each time (so no saved project or layout shortens it). Offscreen, so that
// no display server's speed enters the figure. `StartWithLastProject` reopens a saved project of
// 100 to 20,000 graded clips, as a launch after a day's work on a long timeline does, and reports
// the time per clip; `TerminateWhileReopening` sends SIGTERM a moment after the start of such a
// launch and times how long the process takes to end.

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "bench/support/LargeProject.hpp"
#include "platform/defaults/Defaults.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/TestMedia.hpp"

namespace {

testing_support::Environment environmentOf(const testing_support::TempDir& home, bool quitWhenShown = true)
{
    testing_support::Environment environment{
        {"HOME", home.path().string()},
        {"XDG_CONFIG_HOME", (home / "config").string()},
        {"XDG_DATA_HOME", (home / "data").string()},
        {"XDG_STATE_HOME", (home / "state").string()},
        {"XDG_CACHE_HOME", (home / "cache").string()},
        {"QT_QPA_PLATFORM", "offscreen"},
    };
    if (quitWhenShown)
        environment.emplace_back("QUORIN_QUIT_WHEN_SHOWN", "1");
    return environment;
}

// A home whose last saved project is a timeline of `clips` graded clips of one media file.
void storeLastProject(const testing_support::TempDir& home, int clips)
{
    const std::filesystem::path folder = home / "data" / "Quorin Pro" / "Projects";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "Benchmark.json";
    bench::largeProject(clips, testing_support::testClip(testing_support::TestClip::h264).string()).write(file);
    // The defaults follow $XDG_CONFIG_HOME as it is when they are written.
    const std::string config = (home / "config").string();
    const char* before = std::getenv("XDG_CONFIG_HOME");
    const std::string kept = before ? before : "";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    platform::Defaults(platform::Defaults::standard().domain()).set("LastProjectFile", file.string());
    if (before)
        ::setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

void StartToShownWindow(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        testing_support::TempDir home;
        state.ResumeTiming();
        const testing_support::ChildStatus status = testing_support::runChild(QUORIN_PRO, {}, environmentOf(home));
        if (!status.exited || status.exitCode != 0) {
            state.SkipWithError("quorin-pro did not start and quit cleanly");
            break;
        }
    }
}
BENCHMARK(StartToShownWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void StartWithLastProject(benchmark::State& state)
{
    const int clips = int(state.range(0));
    testing_support::TempDir home;
    storeLastProject(home, clips);
    for (auto _ : state) {
        const testing_support::ChildStatus status = testing_support::runChild(QUORIN_PRO, {}, environmentOf(home));
        if (!status.exited || status.exitCode != 0) {
            state.SkipWithError("quorin-pro did not start and quit cleanly");
            break;
        }
    }
    state.counters["per_clip"] =
        benchmark::Counter(double(clips), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
                           benchmark::Counter::OneK::kIs1000);
}
BENCHMARK(StartWithLastProject)->Arg(100)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

void TerminateWhileReopening(benchmark::State& state)
{
    constexpr auto kAfterStart = std::chrono::milliseconds(300);
    testing_support::TempDir home;
    storeLastProject(home, int(state.range(0)));
    // It runs until told to end.
    const testing_support::Environment environment = environmentOf(home, false);
    for (auto _ : state) {
        state.PauseTiming();
        const pid_t child = testing_support::startChild(QUORIN_PRO, {}, environment);
        std::this_thread::sleep_for(kAfterStart);
        state.ResumeTiming();
        ::kill(child, SIGTERM);
        const testing_support::ChildStatus status = testing_support::waitChild(child);
        if (!status.exited) {
            state.SkipWithError("quorin-pro did not end on SIGTERM");
            break;
        }
    }
}
BENCHMARK(TerminateWhileReopening)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
