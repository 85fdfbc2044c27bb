// The CPU device's dispatch cost: a copy kernel over a float RGBA frame against memcpy, single and
// parallel, and the same kernel on OpenCL; then chains of small copies in one command buffer, the
// input bound at an offset, which is where a backend's cost per dispatch shows.

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include <benchmark/benchmark.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "platform/gpu/Gpu.hpp"

#include "CopyKernelsCpuKernels.hpp"

namespace {

using namespace platform::gpu;

constexpr size_t kPixel = 4 * sizeof(float);
// Room at the end of the input for the chains' offsets.
constexpr size_t kMaxOffset = 4096;

std::string kernelText()
{
    std::ifstream in(std::string(QUORIN_BENCH_SOURCE_DIR) + "/CopyKernels.cl");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CopyRun {
public:
    CopyRun(const std::shared_ptr<Device>& device, size_t width, size_t height)
        : m_device(device), m_width(width), m_height(height)
    {
        std::string error;
        const auto library = device->makeLibrary({"CopyKernels.cl", kernelText(), &CopyKernelsCpuKernels()}, error);
        if (!library)
            throw std::runtime_error(error);
        m_pipeline = device->makeComputePipelineState(*library->makeFunction("copy_rgba"), error);
        m_queue = device->makeCommandQueue();
        // Room for the input at any benchmarked offset; the bytes written are the vector's own.
        std::vector<float> pixels((width * height * kPixel + kMaxOffset) / sizeof(float), 0.5f);
        m_in = device->makeBuffer(pixels.data(), pixels.size() * sizeof(float), StorageMode::privateStorage);
        m_out = device->makeBuffer(width * height * kPixel, StorageMode::privateStorage);
        if (!m_pipeline || !m_queue || !m_in || !m_out)
            throw std::runtime_error("cannot set up the copy on " + device->name());
    }

    // `count` copies in one command buffer, the input read from `offset` bytes into its buffer.
    bool dispatch(size_t count = 1, size_t offset = 0)
    {
        auto commandBuffer = m_queue->makeCommandBuffer();
        auto encoder = commandBuffer->makeComputeCommandEncoder();
        encoder->setComputePipelineState(m_pipeline);
        encoder->setBuffer(m_in, offset, 0);
        encoder->setBuffer(m_out, 0, 1);
        for (size_t i = 0; i < count; ++i)
            encoder->dispatchThreads({m_width, m_height, 1}, {16, 16, 1});
        encoder->endEncoding();
        commandBuffer->commit();
        commandBuffer->waitUntilCompleted();
        return commandBuffer->status() == CommandBuffer::Status::completed;
    }

private:
    std::shared_ptr<Device> m_device;
    size_t m_width;
    size_t m_height;
    std::shared_ptr<ComputePipelineState> m_pipeline;
    std::shared_ptr<CommandQueue> m_queue;
    std::shared_ptr<Buffer> m_in;
    std::shared_ptr<Buffer> m_out;
};

// `count` copies of the grid in arguments 0 and 1 per command buffer, the input at `offset` bytes;
// the number of copies run.
int64_t copies(benchmark::State& state, Backend backend, size_t count, size_t offset)
{
    const auto device = platform::gpu::device(backend);
    if (!device) {
        state.SkipWithError("no device");
        return 0;
    }
    CopyRun run(device, size_t(state.range(0)), size_t(state.range(1)));
    for (auto _ : state)
        if (!run.dispatch(count, offset))
            state.SkipWithError("the dispatch failed");
    return int64_t(state.iterations() * count);
}

void copyKernel(benchmark::State& state, Backend backend)
{
    const int64_t done = copies(state, backend, 1, 0);
    state.SetBytesProcessed(done * int64_t(size_t(state.range(0)) * size_t(state.range(1)) * kPixel));
}

void BM_CopyKernelCpuDevice(benchmark::State& state) { copyKernel(state, Backend::cpu); }
void BM_CopyKernelOpenCL(benchmark::State& state) { copyKernel(state, Backend::opencl); }

// Arguments 0 and 1: the grid; 2: the input's offset in bytes (16 is below any device's alignment).
void BM_CopyChainOpenCL(benchmark::State& state)
{
    state.SetItemsProcessed(copies(state, Backend::opencl, 32, size_t(state.range(2))));
}

void BM_Memcpy(benchmark::State& state)
{
    const size_t bytes = size_t(state.range(0)) * size_t(state.range(1)) * kPixel;
    const std::vector<unsigned char> in(bytes, 1);
    std::vector<unsigned char> out(bytes);
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), bytes);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

// memcpy of each row over the thread pool, as the CPU device cuts its grid.
void BM_ParallelMemcpy(benchmark::State& state)
{
    const auto height = size_t(state.range(1));
    const size_t row = size_t(state.range(0)) * kPixel;
    const std::vector<unsigned char> in(row * height, 1);
    std::vector<unsigned char> out(row * height);
    for (auto _ : state) {
        tbb::parallel_for(tbb::blocked_range<size_t>(0, height), [&](const tbb::blocked_range<size_t>& r) {
            std::memcpy(out.data() + r.begin() * row, in.data() + r.begin() * row, r.size() * row);
        });
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(row * height));
}

void frames(benchmark::internal::Benchmark* b)
{
    b->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond)->UseRealTime();
}

// The same pixels as one row: kernels that index pixels themselves dispatch one-dimensional grids.
void lines(benchmark::internal::Benchmark* b)
{
    b->Args({1920 * 1080, 1})->Args({3840 * 2160, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(BM_CopyKernelCpuDevice)->Apply(frames);
BENCHMARK(BM_CopyKernelCpuDevice)->Apply(lines);
BENCHMARK(BM_ParallelMemcpy)->Apply(frames);
BENCHMARK(BM_Memcpy)->Apply(frames);
BENCHMARK(BM_CopyKernelOpenCL)->Apply(frames);
BENCHMARK(BM_CopyKernelOpenCL)->Apply(lines);
BENCHMARK(BM_CopyChainOpenCL)
    ->Args({64, 64, 0})
    ->Args({64, 64, 16})
    ->Args({64, 64, kMaxOffset})
    ->Args({512, 512, 0})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

BENCHMARK_MAIN();
