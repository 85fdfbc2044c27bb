// Writing and reading a large project file: 1,000 clips with three nodes each, beside Python's
// json module doing the same to the same file (when python3 is present).

#include <cstdlib>
#include <filesystem>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "bench/project/PythonJson.hpp"
#include "core/link/Project.hpp"

namespace {

Project largeProject()
{
    Project project;
    project.timelineName = "Benchmark";
    for (int i = 0; i < 1000; ++i) {
        ClipRecord clip;
        clip.id = Uuid::random();
        clip.name = "A" + std::to_string(i) + "_C001";
        clip.path = "/media/card/A" + std::to_string(i) + ".mov";
        clip.sourceIn = i * 1.5;
        clip.sourceDuration = 4.0;
        clip.timelineStart = i * 4.0;
        clip.grade.transfer = Transfer::slog3;
        clip.grade.gamut = Gamut::sgamut3cine;
        clip.grade.workingSpace = WorkingSpace::davinci;

        Flow input;
        input.name = "Input";
        input.tools = {Flow::input};
        input.settings.cst = ColorSpaceTransform{};
        Flow primaries;
        primaries.name = "Primaries";
        primaries.tools = {"Exposição", "Log Wheels", "Curvas"};
        primaries.settings.exposure = 0.25;
        primaries.settings.primaries = ResolvePrimaries{};
        primaries.settings.curves = std::map<CurveChannel, ToneCurve>{{CurveChannel::master, ToneCurve{}}};
        primaries.history = std::vector<std::string>{"Exposição 0.25"};
        Flow output;
        output.name = "Output";
        output.tools = {Flow::output};
        output.settings.cst = ColorSpaceTransform{};
        clip.grade.flows = std::vector<Flow>{input, primaries, output};
        project.clips.push_back(std::move(clip));
    }
    project.selected = project.clips.front().id;
    return project;
}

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
    state.counters["bytes"] = double(std::filesystem::file_size(file));
    std::filesystem::remove(file);
}

void BM_ReadProject(benchmark::State& state)
{
    const auto file = benchFile();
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
        const std::optional<double> seconds = bench::pythonJsonSeconds(file, operation);
        if (!seconds) {
            state.SkipWithError("python3 could not be run");
            break;
        }
        state.SetIterationTime(*seconds);
    }
    std::filesystem::remove(file);
}

} // namespace

BENCHMARK(BM_WriteProject)->Unit(benchmark::kMillisecond);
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
