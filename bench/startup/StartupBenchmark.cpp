// Start-up of the application: the process started, run to its shown and drawn main window, and
// ended, in a fresh home each time (so no saved project or layout shortens it). Offscreen, so that
// no display server's speed enters the figure.

#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include "tests/support/ChildProcess.hpp"
#include "tests/support/TempDir.hpp"

namespace {

void StartToShownWindow(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        testing_support::TempDir home;
        const testing_support::Environment environment{
            {"HOME", home.path().string()},
            {"XDG_CONFIG_HOME", (home / "config").string()},
            {"XDG_DATA_HOME", (home / "data").string()},
            {"XDG_STATE_HOME", (home / "state").string()},
            {"XDG_CACHE_HOME", (home / "cache").string()},
            {"QT_QPA_PLATFORM", "offscreen"},
            {"QUORIN_QUIT_WHEN_SHOWN", "1"},
        };
        state.ResumeTiming();
        const testing_support::ChildStatus status = testing_support::runChild(QUORIN_PRO, {}, environment);
        if (!status.exited || status.exitCode != 0) {
            state.SkipWithError("quorin-pro did not start and quit cleanly");
            break;
        }
    }
}
BENCHMARK(StartToShownWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace

BENCHMARK_MAIN();
