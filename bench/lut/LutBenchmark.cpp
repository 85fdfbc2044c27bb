// Tetrahedral and trilinear sampling of a 33-point cube over a 3840 x 2160 float RGB frame.

#include <benchmark/benchmark.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#ifdef QUORIN_BENCH_OCIO
#include <OpenColorIO/OpenColorIO.h>
#endif

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/model/CubeLUT.hpp"

namespace {

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;
constexpr int kLatticePoints = 33;
constexpr size_t kFloats = size_t(kWidth) * kHeight * 3;

// A smooth, non-separable look so that every cell differs.
std::string cubeText()
{
    std::ostringstream out;
    out << "TITLE \"bench\"\nLUT_3D_SIZE " << kLatticePoints << "\n";
    const double step = 1.0 / (kLatticePoints - 1);
    for (int b = 0; b < kLatticePoints; ++b)
        for (int g = 0; g < kLatticePoints; ++g)
            for (int r = 0; r < kLatticePoints; ++r) {
                const double R = r * step, G = g * step, B = b * step;
                const double y = 0.2126 * R + 0.7152 * G + 0.0722 * B;
                out << std::pow(R, 0.9) * 0.95 + 0.05 * y << " " << std::sqrt(G * (0.8 + 0.2 * B)) << " "
                    << 0.5 * (B + y * y) << "\n";
            }
    return out.str();
}

struct Fixture {
    std::filesystem::path file;
    CubeLUT lut;
    std::vector<float> input;
    std::vector<float> output;

    static Fixture& get()
    {
        static Fixture fixture = [] {
            const std::string text = cubeText();
            const auto path =
                std::filesystem::temp_directory_path() / ("quorin-bench-lut-" + std::to_string(::getpid()) + ".cube");
            std::ofstream(path, std::ios::binary) << text;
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

template<bool Tetrahedral> void sampleRows(const Fixture& f, float* out, int rowBegin, int rowEnd)
{
    const float* in = f.input.data();
    for (size_t i = size_t(rowBegin) * kWidth * 3; i < size_t(rowEnd) * kWidth * 3; i += 3) {
        const RGB rgb{in[i], in[i + 1], in[i + 2]};
        const RGB result = Tetrahedral ? f.lut.sampleTetrahedral(rgb) : f.lut.sample(rgb);
        out[i] = float(result.x);
        out[i + 1] = float(result.y);
        out[i + 2] = float(result.z);
    }
}

template<bool Tetrahedral> void quorinOneThread(benchmark::State& state)
{
    Fixture& f = Fixture::get();
    for (auto _ : state) {
        sampleRows<Tetrahedral>(f, f.output.data(), 0, kHeight);
        benchmark::DoNotOptimize(f.output.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

template<bool Tetrahedral> void quorinAllCores(benchmark::State& state)
{
    Fixture& f = Fixture::get();
    for (auto _ : state) {
        tbb::parallel_for(tbb::blocked_range<int>(0, kHeight, 16), [&f](const tbb::blocked_range<int>& rows) {
            sampleRows<Tetrahedral>(f, f.output.data(), rows.begin(), rows.end());
        });
        benchmark::DoNotOptimize(f.output.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

BENCHMARK(quorinOneThread<true>)->Name("Quorin/tetrahedral/one_thread")->Unit(benchmark::kMillisecond);
BENCHMARK(quorinOneThread<false>)->Name("Quorin/trilinear/one_thread")->Unit(benchmark::kMillisecond);
BENCHMARK(quorinAllCores<true>)->Name("Quorin/tetrahedral/all_cores")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(quorinAllCores<false>)->Name("Quorin/trilinear/all_cores")->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef QUORIN_BENCH_OCIO
namespace OCIO = OCIO_NAMESPACE;

OCIO::ConstCPUProcessorRcPtr ocioProcessor(OCIO::Interpolation interpolation)
{
    const auto transform = OCIO::FileTransform::Create();
    transform->setSrc(Fixture::get().file.c_str());
    transform->setInterpolation(interpolation);
    const auto config = OCIO::Config::CreateRaw();
    return config->getProcessor(transform)->getDefaultCPUProcessor();
}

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

BENCHMARK_MAIN();
