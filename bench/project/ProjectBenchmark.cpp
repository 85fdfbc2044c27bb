// Writing and reading a large project file: 1,000 clips with three nodes each, beside Python's
// json module doing the same to the same file (when python3 is present).

#include <cstdlib>
#include <filesystem>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "bench/project/PythonJson.hpp"
#include "bench/support/LargeProject.hpp"
#include "core/link/Project.hpp"

namespace {

Project largeProject() { return bench::largeProject(1000); }

// The process id keeps two simultaneous runs apart. Within one process the benchmarks share this
// path, so each removes its file when done.
std::filesystem::path benchFile()
{
    return std::filesystem::temp_directory_path() / ("quorin-bench-project-" + std::to_string(::getpid()) + ".json");
}

void BM_WriteProject(benchmark::State& state)
{
    const Project project = largeProject();
    const auto file = benchFile();
    for (auto _ : state)
        project.write(file);
    // The size is read after the loop, while the last written file still exists.
    state.counters["bytes"] = double(std::filesystem::file_size(file));
    std::filesystem::remove(file);
}

void BM_ReadProject(benchmark::State& state)
{
    const auto file = benchFile();
    // This untimed write supplies the file, so the loop measures reading alone.
    largeProject().write(file);
    for (auto _ : state)
        benchmark::DoNotOptimize(Project::read(file));
    state.counters["bytes"] = double(std::filesystem::file_size(file));
    std::filesystem::remove(file);
}

// Each iteration is one timed operation in a fresh python3.
void BM_PythonJson(benchmark::State& state, bench::PythonJsonOperation operation)
{
    const auto file = benchFile();
    largeProject().write(file);
    for (auto _ : state) {
        // The time is measured inside Python, so starting the interpreter and its untimed first
        // pass are not counted.
        const std::optional<double> seconds = bench::pythonJsonSeconds(file, operation);
        if (!seconds) {
            state.SkipWithError("python3 could not be run");
            // Breaking, not returning, still reaches the removal of the file below.
            break;
        }
        state.SetIterationTime(*seconds);
    }
    std::filesystem::remove(file);
}

} // namespace

BENCHMARK(BM_WriteProject)->Unit(benchmark::kMillisecond);
// SetIterationTime takes effect through UseManualTime. The count is fixed at five because each
// iteration costs far more than the time it reports, and a count chosen from the reported time
// could make the run very long.
BENCHMARK_CAPTURE(BM_PythonJson, write, bench::PythonJsonOperation::write)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK(BM_ReadProject)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PythonJson, read, bench::PythonJsonOperation::read)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK_MAIN();
