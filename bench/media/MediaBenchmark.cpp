// Random-access frame reads and sequential decoding into float RGBA, in milliseconds per frame,
// with the ffmpeg program's own decoding of the same file ("ffmpeg -i f -f null -") as a counter,
// and beside each the in-process libav peer doing the same work (…/libav), and libav decoding
// alone (…/libavDecodeOnly).

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/media/LibavPeer.hpp"
#include "platform/media/FramePool.hpp"
#include "platform/media/FrameReader.hpp"
#include "platform/media/SequentialReader.hpp"
#include "tests/support/TestMedia.hpp"

namespace {

constexpr int kFrames = 48;
constexpr double kRate = 24.0;

enum class Codec { prores, h264 };

struct BenchFile {
    std::filesystem::path path;
    double ffmpegMillisecondsPerFrame = 0.0;
};

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

const BenchFile& benchFile(Codec codec)
{
    static testing_support::TempDir folder;
    static std::map<Codec, BenchFile> files;
    if (auto found = files.find(codec); found != files.end())
        return found->second;
    BenchFile file;
    const std::string source = "testsrc2=s=1920x1080:r=24";
    if (codec == Codec::prores) {
        file.path = folder / "bench-prores-hq.mov";
        testing_support::ffmpeg({"-f", "lavfi", "-i", source, "-frames:v", std::to_string(kFrames), "-pix_fmt",
                                 "yuv422p10le", "-c:v", "prores_ks", "-profile:v", "3", file.path.string()});
    } else {
        file.path = folder / "bench-h264.mp4";
        testing_support::ffmpeg({"-f", "lavfi", "-i", source, "-frames:v", std::to_string(kFrames), "-pix_fmt",
                                 "yuv420p", "-c:v", "libx264", "-g", "24", "-bf", "2", file.path.string()});
    }
    const auto start = std::chrono::steady_clock::now();
    testing_support::runProgram({"ffmpeg", "-nostdin", "-v", "error", "-i", file.path.string(), "-f", "null", "-"});
    file.ffmpegMillisecondsPerFrame = millisecondsSince(start) / kFrames;
    return files.emplace(codec, file).first->second;
}

void report(benchmark::State& state, const BenchFile& file, double milliseconds, std::int64_t frames)
{
    state.counters["ms_per_frame"] = frames > 0 ? milliseconds / static_cast<double>(frames) : 0.0;
    state.counters["ffmpeg_ms_per_frame"] = file.ffmpegMillisecondsPerFrame;
}

// Frames at scattered times through read(seconds), which says whether it got one.
template<class Read> void scatteredReads(benchmark::State& state, const BenchFile& file, Read read)
{
    std::uint32_t seed = 12345;
    double milliseconds = 0.0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        seed = seed * 1664525u + 1013904223u;
        const auto start = std::chrono::steady_clock::now();
        if (!read(static_cast<double>(seed % kFrames) / kRate)) {
            state.SkipWithError("no frame was decoded");
            break;
        }
        milliseconds += millisecondsSince(start);
        ++frames;
    }
    report(state, file, milliseconds, frames);
}

// Whole passes over the file; pass() reads it once and says how many frames it read.
template<class Pass> void wholePasses(benchmark::State& state, const BenchFile& file, Pass pass)
{
    double milliseconds = 0.0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        frames += pass();
        milliseconds += millisecondsSince(start);
    }
    report(state, file, milliseconds, frames);
}

// Exact frames at scattered times: each read seeks to the key frame before it and decodes on.
void RandomAccess(benchmark::State& state, Codec codec)
{
    const BenchFile& file = benchFile(codec);
    platform::media::FrameReader reader(file.path);
    scatteredReads(state, file, [&reader](double seconds) {
        platform::media::FrameRequest request;
        request.seconds = seconds;
        benchmark::DoNotOptimize(reader.frame(request));
        return true;
    });
}

// The same times asked of the peer, which seeks for each.
void RandomAccessLibav(benchmark::State& state, Codec codec)
{
    const BenchFile& file = benchFile(codec);
    bench::LibavPeer peer(file.path, bench::LibavPeer::Convert::yes);
    scatteredReads(state, file, [&peer](double seconds) { return peer.frameAt(seconds); });
}

// The whole file in order, a fresh picture for each frame.
void Sequential(benchmark::State& state, Codec codec)
{
    const BenchFile& file = benchFile(codec);
    wholePasses(state, file, [&file] {
        platform::media::SequentialReader reader(file.path, {});
        std::int64_t frames = 0;
        for (; auto frame = reader.next(); ++frames)
            benchmark::DoNotOptimize(frame->image.rgba.data());
        return frames;
    });
}

// Playback's way: frames from a pool, each decoded into the storage of one let go before, with a
// few held at a time as the player holds them (decoded ahead, shown, rendering).
void SequentialPooled(benchmark::State& state, Codec codec)
{
    constexpr std::size_t kHeld = 4;
    const BenchFile& file = benchFile(codec);
    const platform::media::FramePool pool;
    wholePasses(state, file, [&file, &pool] {
        platform::media::SequentialReader reader(file.path, {});
        std::deque<std::shared_ptr<platform::media::Frame>> held;
        std::int64_t frames = 0;
        for (;; ++frames) {
            std::shared_ptr<platform::media::Frame> frame = pool.take();
            if (!reader.next(*frame))
                break;
            benchmark::DoNotOptimize(frame->image.rgba.data());
            held.push_back(std::move(frame));
            if (held.size() > kHeld)
                held.pop_front();
        }
        return frames;
    });
}

void SequentialLibav(benchmark::State& state, Codec codec, bench::LibavPeer::Convert convert)
{
    const BenchFile& file = benchFile(codec);
    wholePasses(state, file, [&file, convert] {
        bench::LibavPeer peer(file.path, convert);
        std::int64_t frames = 0;
        for (; peer.next(); ++frames) { }
        return frames;
    });
}

constexpr auto kConvert = bench::LibavPeer::Convert::yes;
constexpr auto kDecodeOnly = bench::LibavPeer::Convert::no;

BENCHMARK_CAPTURE(RandomAccess, prores_1080p, Codec::prores)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RandomAccessLibav, prores_1080p / libav, Codec::prores)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RandomAccess, h264_1080p, Codec::h264)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RandomAccessLibav, h264_1080p / libav, Codec::h264)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Sequential, prores_1080p, Codec::prores)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SequentialPooled, prores_1080p, Codec::prores)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SequentialLibav, prores_1080p / libav, Codec::prores, kConvert)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SequentialLibav, prores_1080p / libavDecodeOnly, Codec::prores, kDecodeOnly)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Sequential, h264_1080p, Codec::h264)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SequentialPooled, h264_1080p, Codec::h264)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SequentialLibav, h264_1080p / libav, Codec::h264, kConvert)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SequentialLibav, h264_1080p / libavDecodeOnly, Codec::h264, kDecodeOnly)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
