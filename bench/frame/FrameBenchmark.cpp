// Writing and reading the frame file at the largest size the plug-in sends (1280 x 720).

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/link/FrameFile.hpp"

namespace {

constexpr const char* kInstance = "0B6E3A1C-6F7D-4B5E-9A2F-3C4D5E6F7A8B";
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// The link folder goes to a temporary data home of the benchmark's own.
struct BenchHome {
    std::filesystem::path folder;
    BenchHome()
    {
        // mkdtemp replaces the X's in place, so it needs a writable string, and the folder's real
        // name is in pattern only after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "quorin-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        folder = pattern;
        ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
    }
    // The error code overload is used so that a failed removal is not thrown out of the
    // destructor.
    ~BenchHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

// Eight bytes per pixel, 1280 x 720 x 8 = 7,372,800 in all, built on the first call and shared by
// both benchmarks. The values are the low byte of i * 31: 0, 31, 62 and so on, with 279 wrapping
// to 23 at i = 9.
const std::vector<std::uint8_t>& pixels()
{
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> made(std::size_t(kWidth) * kHeight * 8);
        for (std::size_t i = 0; i < made.size(); ++i)
            made[i] = std::uint8_t(i * 31);
        return made;
    }();
    return bytes;
}

void writeFrame(benchmark::State& state)
{
    // Must exist before the first link call, or the frame would go to the user's own data home.
    const BenchHome home;
    for (auto _ : state)
        FinalCutLink::writeFrame(pixels(), kWidth, kHeight, kInstance, 12.5);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(pixels().size()));
}

void readFrame(benchmark::State& state)
{
    const BenchHome home;
    // One frame is written outside the timed loop under the instance that readTimedFrame asks for,
    // so that the loop measures reading alone.
    FinalCutLink::writeFrame(pixels(), kWidth, kHeight, kInstance, 12.5);
    for (auto _ : state)
        benchmark::DoNotOptimize(FinalCutLink::readTimedFrame(kInstance));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(pixels().size()));
}

BENCHMARK(writeFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(readFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
