// Tetrahedral and trilinear sampling of a 33-point cube over a 3840 x 2160 float frame: CubeLUT's
// float path and its double sampler (RGB), the CPU device running the op list's cube LUT op in
// float blocks (RGBA), OpenColorIO's CPU processor when installed, and the ffmpeg program's lut3d
// filter on planar float frames (its time beyond the same pipeline without the filter) when it is
// on the path.

#include <benchmark/benchmark.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#ifdef QUORIN_BENCH_OCIO
#include <OpenColorIO/OpenColorIO.h>
#endif

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/support/FfmpegPeer.hpp"
#include "core/engine/GPUProgram.hpp"
#include "core/model/CubeLUT.hpp"
#include "tests/core/engine/InterpreterRunner.hpp"

namespace {

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;
constexpr int kLatticePoints = 33;
// 3840 x 2160 x 3 is 24,883,200 floats, about 95 MiB for each RGB frame.
constexpr size_t kFloats = size_t(kWidth) * kHeight * 3;

// A smooth, non-separable look so that every cell differs.
std::string cubeText()
{
    std::ostringstream out;
    out << "TITLE \"bench\"\nLUT_3D_SIZE " << kLatticePoints << "\n";
    // 33 points span 32 steps, so the step is exactly 1/32 and the last point lands on 1.0.
    const double step = 1.0 / (kLatticePoints - 1);
    // Blue is outermost and red innermost because a .cube file lists its points with red changing
    // fastest. The loops write 33 x 33 x 33 = 35,937 lines.
    for (int b = 0; b < kLatticePoints; ++b)
        for (int g = 0; g < kLatticePoints; ++g)
            for (int r = 0; r < kLatticePoints; ++r) {
                const double R = r * step, G = g * step, B = b * step;
                // The weights add up to 1, so y stays within 0..1. Mixing it into red and blue
                // makes those outputs depend on all three inputs. White stays white: 0.95 + 0.05,
                // sqrt(1 x 1) and 0.5 x (1 + 1) are all 1.
                const double y = 0.2126 * R + 0.7152 * G + 0.0722 * B;
                out << std::pow(R, 0.9) * 0.95 + 0.05 * y << " " << std::sqrt(G * (0.8 + 0.2 * B)) << " "
                    << 0.5 * (B + y * y) << "\n";
            }
    return out.str();
}

// The one cube and frame that the benchmarks here share. `input` is not written after
// construction, while `output` is scratch that each run overwrites. The cube exists both parsed,
// for CubeLUT and the CPU device, and as a file, for the peers that load it by path.
struct Fixture {
    std::filesystem::path file;
    CubeLUT lut;
    std::vector<float> input;
    std::vector<float> output;

    static Fixture& get()
    {
        // Built once, by the first caller, before that benchmark's timed loop starts. The lambda's
        // result is constructed directly in the static, with no temporary whose destructor would
        // delete the file just written.
        static Fixture fixture = [] {
            const std::string text = cubeText();
            // The process id keeps two runs at the same time from sharing, and then removing, one
            // file.
            const auto path =
                std::filesystem::temp_directory_path() / ("quorin-bench-lut-" + std::to_string(::getpid()) + ".cube");
            // The unnamed stream is flushed and closed at the end of this statement, so the file
            // is complete before a peer opens it.
            std::ofstream(path, std::ios::binary) << text;
            // Floats 0, 1 and 2 come out as -0.1, 0.210137 and 0.520274: the 0.31 offset sets the
            // channels apart, and the slow term repeats after about 8,760 floats, less than one
            // row. All values lie from -0.1 to just below 1.1.
            std::vector<float> pixels(kFloats);
            // A ramp that wanders through the cube, a little outside it at both ends.
            for (size_t i = 0; i < kFloats; ++i)
                pixels[i] = float(std::fmod(double(i) * 0.000137 + double(i % 3) * 0.31, 1.2) - 0.1);
            return Fixture{path, CubeLUT::parse(text), std::move(pixels), std::vector<float>(kFloats)};
        }();
        return fixture;
    }
    ~Fixture() { std::filesystem::remove(file); }
};

// Rows of the frame through the float path of CubeLUT.
template<bool Tetrahedral> void sampleRows(const Fixture& f, float* out, int rowBegin, int rowEnd)
{
    // `out` is the start of the whole frame, and the rows give the offset: row 16 begins at float
    // 16 x 3840 x 3 = 184,320. Calls with separate row ranges write separate floats, so threads
    // share the output without a lock.
    const size_t begin = size_t(rowBegin) * kWidth * 3;
    const size_t count = size_t(rowEnd - rowBegin) * kWidth * 3;
    const std::span<const float> in(f.input.data() + begin, count);
    if (Tetrahedral)
        f.lut.sampleTetrahedral(in, std::span<float>(out + begin, count));
    else
        f.lut.sample(in, std::span<float>(out + begin, count));
}

// The same through the double sampler, a colour at a time.
template<bool Tetrahedral> void sampleRowsInDouble(const Fixture& f, float* out, int rowBegin, int rowEnd)
{
    const float* in = f.input.data();
    // Here i counts floats from the start of the frame, three to a pixel. The conversions into and
    // out of RGB are part of the measured time.
    for (size_t i = size_t(rowBegin) * kWidth * 3; i < size_t(rowEnd) * kWidth * 3; i += 3) {
        const RGB rgb{in[i], in[i + 1], in[i + 2]};
        const RGB result = Tetrahedral ? f.lut.sampleTetrahedral(rgb) : f.lut.sample(rgb);
        out[i] = float(result.x);
        out[i + 1] = float(result.y);
        out[i + 2] = float(result.z);
    }
}

using Rows = void (*)(const Fixture&, float*, int, int);

// The sampler comes in as a function pointer called once per frame, so the indirect call costs
// next to nothing beside the sampling.
void quorinOneThread(benchmark::State& state, Rows rows)
{
    Fixture& f = Fixture::get();
    for (auto _ : state) {
        rows(f, f.output.data(), 0, kHeight);
        benchmark::DoNotOptimize(f.output.data());
    }
    // An item is a pixel, 8,294,400 per iteration, so the reported rate is pixels per second and
    // compares directly across the benchmarks that set it.
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void quorinAllCores(benchmark::State& state, Rows rows)
{
    Fixture& f = Fixture::get();
    for (auto _ : state) {
        // A range of 16 rows or fewer is not split further, which keeps the scheduling cost small.
        // parallel_for returns once all rows are done, so each iteration covers a full frame.
        tbb::parallel_for(tbb::blocked_range<int>(0, kHeight, 16), [&f, rows](const tbb::blocked_range<int>& r) {
            rows(f, f.output.data(), r.begin(), r.end());
        });
        benchmark::DoNotOptimize(f.output.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

BENCHMARK_CAPTURE(quorinOneThread, tetrahedral, &sampleRows<true>)
    ->Name("Quorin/tetrahedral/one_thread")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(quorinOneThread, trilinear, &sampleRows<false>)
    ->Name("Quorin/trilinear/one_thread")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(quorinOneThread, tetrahedral_double, &sampleRowsInDouble<true>)
    ->Name("Quorin/tetrahedral/double/one_thread")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(quorinOneThread, trilinear_double, &sampleRowsInDouble<false>)
    ->Name("Quorin/trilinear/double/one_thread")
    ->Unit(benchmark::kMillisecond);
// Wall-clock time is needed here: the CPU time of the calling thread would leave out the work done
// by TBB's other threads.
BENCHMARK_CAPTURE(quorinAllCores, tetrahedral, &sampleRows<true>)
    ->Name("Quorin/tetrahedral/all_cores")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(quorinAllCores, trilinear, &sampleRows<false>)
    ->Name("Quorin/trilinear/all_cores")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The op list of the cube alone, as the op-list compiler writes it.
std::vector<float> cubeOpList(const CubeLUT& cube, bool tetrahedral)
{
    // The sign of the size selects the interpolation: -33 asks for tetrahedral, 33 for trilinear.
    const float size = float(tetrahedral ? -cube.size() : cube.size());
    std::vector<float> list{float(GPUProgram::rawValue(GPUProgram::Op::cubeLUT)),
                            size,
                            1.0f,
                            float(cube.domainMin().x),
                            float(cube.domainMin().y),
                            float(cube.domainMin().z),
                            float(cube.domainMax().x),
                            float(cube.domainMax().y),
                            float(cube.domainMax().z)};
    list.insert(list.end(), cube.values().begin(), cube.values().end());
    list.push_back(float(GPUProgram::rawValue(GPUProgram::Op::end)));
    return list;
}

// The CPU device's interpreter on an RGBA copy of the frame; `threads` 0 for all cores.
void cpuDevice(benchmark::State& state, bool tetrahedral, int threads)
{
    Fixture& f = Fixture::get();
    InterpreterRunner runner(platform::gpu::cpuDevice());
    // Returning before the timed loop reports this benchmark as skipped with the runner's message,
    // and the others still run.
    if (!runner.ready()) {
        state.SkipWithError(runner.error().c_str());
        return;
    }
    // The upload and the buffers below are made outside the timed loop, so only the dispatch is
    // measured.
    const auto program = runner.upload(cubeOpList(f.lut, tetrahedral), {});
    // Filling with 1 sets the alpha. The loop below overwrites just the first three floats of each
    // four: pixel 1 copies input 3 to 5 into 4 to 6 and leaves 7 at 1.
    std::vector<float> rgba(size_t(kWidth) * kHeight * 4, 1.0f);
    for (size_t i = 0; i < size_t(kWidth) * kHeight; ++i)
        std::copy_n(f.input.data() + 3 * i, 3, rgba.data() + 4 * i);
    auto& device = runner.device();
    auto input = device.makeBuffer(rgba.data(), rgba.size() * sizeof(float));
    auto output = device.makeBuffer(rgba.size() * sizeof(float));
    // TBB work started inside execute() stays in this arena, so a size of 1 keeps it on the
    // calling thread. 0 becomes `automatic`, TBB's own choice.
    tbb::task_arena arena(threads > 0 ? threads : tbb::task_arena::automatic);
    for (auto _ : state)
        arena.execute([&] { runner.dispatch(program, input, output, kWidth, kHeight); });
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

BENCHMARK_CAPTURE(cpuDevice, tetrahedral_one, true, 1)
    ->Name("Quorin/tetrahedral/CPU-device/one_thread")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(cpuDevice, trilinear_one, false, 1)
    ->Name("Quorin/trilinear/CPU-device/one_thread")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(cpuDevice, tetrahedral_all, true, 0)
    ->Name("Quorin/tetrahedral/CPU-device/all_cores")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// lut3d on planar float frames, one thread.
void ffmpegLut3d(benchmark::State& state, const char* interpolation)
{
    const bench_support::FfmpegPipeline pipeline{kWidth, kHeight, "gbrpf32le", 1};
    // Calling get() also writes the .cube file if no earlier benchmark has, so the filter finds it
    // at this path.
    bench_support::ffmpegFilter(state, pipeline,
                                "lut3d=file=" + Fixture::get().file.string() + ":interp=" + interpolation);
}

// Manual time takes the duration the benchmark reports itself, as the filtering happens in another
// process. The count is fixed at three instead of letting the library raise it until enough time
// has passed.
BENCHMARK_CAPTURE(ffmpegLut3d, tetrahedral, "tetrahedral")
    ->Name("ffmpeg/lut3d/tetrahedral/one_thread")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(ffmpegLut3d, trilinear, "trilinear")
    ->Name("ffmpeg/lut3d/trilinear/one_thread")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

#ifdef QUORIN_BENCH_OCIO
namespace OCIO = OCIO_NAMESPACE;

// A raw config adds no colour conversion of its own, so the processor holds just the file's LUT.
// The default CPU processor works from 32-bit float to 32-bit float, which matches the Fixture's
// buffers.
OCIO::ConstCPUProcessorRcPtr ocioProcessor(OCIO::Interpolation interpolation)
{
    const auto transform = OCIO::FileTransform::Create();
    transform->setSrc(Fixture::get().file.c_str());
    transform->setInterpolation(interpolation);
    const auto config = OCIO::Config::CreateRaw();
    return config->getProcessor(transform)->getDefaultCPUProcessor();
}

// The descriptors point into the Fixture's buffers without copying. They take non-const data even
// for the source, which is why `f` is not const.
void ocioRows(const OCIO::ConstCPUProcessorRcPtr& cpu, Fixture& f, int rowBegin, int rowEnd)
{
    const size_t offset = size_t(rowBegin) * kWidth * 3;
    OCIO::PackedImageDesc src(f.input.data() + offset, kWidth, rowEnd - rowBegin, 3);
    OCIO::PackedImageDesc dst(f.output.data() + offset, kWidth, rowEnd - rowBegin, 3);
    cpu->apply(src, dst);
}

template<OCIO::Interpolation Interpolation> void ocioOneThread(benchmark::State& state)
{
    Fixture& f = Fixture::get();
    const auto cpu = ocioProcessor(Interpolation);
    for (auto _ : state) {
        ocioRows(cpu, f, 0, kHeight);
        benchmark::DoNotOptimize(f.output.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// One processor serves all threads, each applying it to its own rows. The grain of 16 rows matches
// quorinAllCores, so both split the frame alike.
template<OCIO::Interpolation Interpolation> void ocioAllCores(benchmark::State& state)
{
    Fixture& f = Fixture::get();
    const auto cpu = ocioProcessor(Interpolation);
    for (auto _ : state) {
        tbb::parallel_for(tbb::blocked_range<int>(0, kHeight, 16),
                          [&](const tbb::blocked_range<int>& rows) { ocioRows(cpu, f, rows.begin(), rows.end()); });
        benchmark::DoNotOptimize(f.output.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

BENCHMARK(ocioOneThread<OCIO::INTERP_TETRAHEDRAL>)->Name("OCIO/tetrahedral/one_thread")->Unit(benchmark::kMillisecond);
// INTERP_LINEAR on a 3D LUT is trilinear interpolation.
BENCHMARK(ocioOneThread<OCIO::INTERP_LINEAR>)->Name("OCIO/trilinear/one_thread")->Unit(benchmark::kMillisecond);
BENCHMARK(ocioAllCores<OCIO::INTERP_TETRAHEDRAL>)
    ->Name("OCIO/tetrahedral/all_cores")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(ocioAllCores<OCIO::INTERP_LINEAR>)
    ->Name("OCIO/trilinear/all_cores")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif

} // namespace

// The Fixture is a static, so its file is removed at exit, after the last benchmark.
BENCHMARK_MAIN();
