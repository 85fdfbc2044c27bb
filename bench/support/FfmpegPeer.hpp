#pragma once
// The ffmpeg program as a peer in a benchmark: the time a filter adds to a pipeline of generated
// test frames, per frame (the same pipeline without the filter is timed and taken off).

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

namespace bench_support {

struct FfmpegPipeline {
    int width;
    int height;
    std::string format; // the frames' pixel format before the filter, such as "gbrpf32le"
    int threads;        // for the filters; 0 for as many as the process may use
    int frames = 10;
};

// Seconds the ffmpeg program takes for the pipeline's frames through `filters`; negative when it fails.
inline double ffmpegSeconds(const FfmpegPipeline& p, const std::string& filters)
{
    const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -threads 1 -filter_threads " +
        std::to_string(p.threads) + " -f lavfi -i testsrc2=s=" + std::to_string(p.width) + "x" +
        std::to_string(p.height) + ":r=25 -frames:v " + std::to_string(p.frames) + " -vf format=" + p.format + filters +
        " -f null - >/dev/null 2>&1";
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A manual-time benchmark body: the per-frame time of `filter` (such as "lut3d=file=x.cube").
inline void ffmpegFilter(benchmark::State& state, const FfmpegPipeline& p, const std::string& filter)
{
    for (auto _ : state) {
        const double without = ffmpegSeconds(p, "");
        const double with = ffmpegSeconds(p, "," + filter);
        if (without < 0 || with < 0) {
            state.SkipWithError(("the ffmpeg program is not there or cannot run " + filter).c_str());
            return;
        }
        state.SetIterationTime(std::max(with - without, 0.0) / p.frames);
    }
    state.SetItemsProcessed(state.iterations() * p.width * p.height);
}

} // namespace bench_support
