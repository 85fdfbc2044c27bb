#include "gpu/Gpu.hpp"

#include "LayerKernelsCpuKernels.hpp"
#include "TempDir.hpp"

#include <Imath/half.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <numeric>

namespace {

using namespace platform::gpu;

struct Params {
    float gain[4];
    float offset;
    int width;
    int pad0;
    int pad1;
};
static_assert(sizeof(Params) == 32);

KernelSource layerSource()
{
    return {"LayerKernels.cl",
            testing_support::readFile(std::filesystem::path(QUORIN_TEST_SOURCE_DIR) / "LayerKernels.cl"),
            &LayerKernelsCpuKernels()};
}

class GpuLayer : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        m_device = device(GetParam());
        if (!m_device) {
            const char* require = std::getenv("QUORIN_REQUIRE_OPENCL");
            if (require && std::strcmp(require, "1") == 0)
                FAIL() << "no OpenCL device, and QUORIN_REQUIRE_OPENCL=1";
            GTEST_SKIP() << "no OpenCL device";
        }
        std::string error;
        m_library = m_device->makeLibrary(layerSource(), error);
        ASSERT_TRUE(m_library) << error;
        m_queue = m_device->makeCommandQueue();
        ASSERT_TRUE(m_queue);
    }

    std::shared_ptr<ComputePipelineState> pipeline(const char* name)
    {
        auto function = m_library->makeFunction(name);
        EXPECT_TRUE(function) << name;
        std::string error;
        auto state = m_device->makeComputePipelineState(*function, error);
        EXPECT_TRUE(state) << error;
        return state;
    }

    // Runs one dispatch and returns the command buffer's error (empty on success).
    template <class Bind>
    std::string run(const char* kernel, Size3 grid, Bind bind)
    {
        auto buffer = m_queue->makeCommandBuffer();
        auto encoder = buffer->makeComputeCommandEncoder();
        encoder->setComputePipelineState(pipeline(kernel));
        bind(*encoder);
        encoder->dispatchThreads(grid, {16, 16, 1});
        encoder->endEncoding();
        buffer->commit();
        buffer->waitUntilCompleted();
        return buffer->status() == CommandBuffer::Status::completed ? std::string() : buffer->error() + " ";
    }

    template <class T>
    std::vector<T> contents(const std::shared_ptr<Buffer>& buffer, size_t count)
    {
        std::vector<T> values(count);
        EXPECT_TRUE(buffer->read(0, values.data(), count * sizeof(T)));
        return values;
    }

    std::shared_ptr<Device> m_device;
    std::shared_ptr<Library> m_library;
    std::shared_ptr<CommandQueue> m_queue;
};

TEST_P(GpuLayer, BuffersAtOffsetsAndScalarArguments)
{
    std::vector<float> input(1024);
    std::iota(input.begin(), input.end(), 0.0f);
    auto in = m_device->makeBuffer(input.data(), input.size() * sizeof(float));
    auto out = m_device->makeBuffer(512 * sizeof(float));
    EXPECT_EQ(run("scale", {512, 1, 1}, [&](ComputeCommandEncoder& e) {
                  e.setBuffer(in, 256 * sizeof(float), 0); // 1 KiB in: a multiple of every device's alignment
                  e.setBuffer(out, 0, 1);
                  e.setValue(0.5f, 2);
              }),
              "");
    const std::vector<float> result = contents<float>(out, 512);
    for (size_t i = 0; i < result.size(); i += 37)
        EXPECT_EQ(result[i], (float(i) + 256.0f) * 0.5f) << i;

    // Shared buffers are readable and writable from the host between dispatches.
    auto* mapped = static_cast<float*>(out->contents());
    ASSERT_TRUE(mapped);
    EXPECT_EQ(mapped[2], 129.0f);
    mapped[0] = 42.0f;
    EXPECT_EQ(contents<float>(out, 1)[0], 42.0f);
}

TEST_P(GpuLayer, StructArgumentsMatchTheHostLayout)
{
    auto out = m_device->makeBuffer(4 * sizeof(int));
    EXPECT_EQ(run("layout", {1, 1, 1}, [&](ComputeCommandEncoder& e) { e.setBuffer(out, 0, 0); }), "");
    EXPECT_EQ(contents<int>(out, 4), (std::vector<int>{int(sizeof(Params)), int(offsetof(Params, gain)),
                                                      int(offsetof(Params, offset)), int(offsetof(Params, width))}));

    const size_t w = 7, h = 5;
    std::vector<float> pixels(w * h * 4, 1.0f);
    auto in = m_device->makeBuffer(pixels.data(), pixels.size() * sizeof(float));
    auto result = m_device->makeTexture(TextureDescriptor::texture2D(PixelFormat::rgba32Float, w, h));
    ASSERT_TRUE(result);
    const Params p{{1.0f, 2.0f, 3.0f, 4.0f}, 0.25f, int(w), 0, 0};
    EXPECT_EQ(run("gain2d", {w, h, 1}, [&](ComputeCommandEncoder& e) {
                  e.setBuffer(in, 0, 0);
                  e.setTexture(result, 1);
                  e.setValue(p, 2);
              }),
              "");
    std::vector<float> back(w * h * 4);
    ASSERT_TRUE(result->getBytes(back.data(), w * 16));
    for (size_t i = 0; i < back.size(); ++i)
        EXPECT_EQ(back[i], p.gain[i % 4] + 0.25f) << i;
}

TEST_P(GpuLayer, AtomicsHalvesAndThreeDimensionalGrids)
{
    std::vector<float> values(1000);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = float(i % 10) / 10.0f + 0.05f;
    auto in = m_device->makeBuffer(values.data(), values.size() * sizeof(float));
    auto bins = m_device->makeBuffer(10 * sizeof(unsigned));
    EXPECT_EQ(run("histogram", {values.size(), 1, 1}, [&](ComputeCommandEncoder& e) {
                  e.setBuffer(in, 0, 0);
                  e.setBuffer(bins, 0, 1);
                  e.setValue(10, 2);
              }),
              "");
    EXPECT_EQ(contents<unsigned>(bins, 10), std::vector<unsigned>(10, 100u));

    const std::vector<Imath::half> halves{Imath::half(0.5f), Imath::half(-2.0f), Imath::half(65504.0f), Imath::half(1e-7f)};
    auto h = m_device->makeBuffer(halves.data(), halves.size() * sizeof(Imath::half));
    auto f = m_device->makeBuffer(halves.size() * sizeof(float));
    EXPECT_EQ(run("halves", {halves.size(), 1, 1}, [&](ComputeCommandEncoder& e) {
                  e.setBuffer(h, 0, 0);
                  e.setBuffer(f, 0, 1);
              }),
              "");
    const std::vector<float> floats = contents<float>(f, halves.size());
    for (size_t i = 0; i < halves.size(); ++i)
        EXPECT_EQ(floats[i], float(halves[i]));

    auto cube = m_device->makeBuffer(3 * 4 * 5 * sizeof(int));
    EXPECT_EQ(run("volume", {3, 4, 5}, [&](ComputeCommandEncoder& e) { e.setBuffer(cube, 0, 0); }), "");
    const std::vector<int> cells = contents<int>(cube, 60);
    EXPECT_EQ(cells[(4 * 4 + 3) * 3 + 2], 2 + 30 + 400);
}

TEST_P(GpuLayer, BadBindingsFailTheCommandBuffer)
{
    auto in = m_device->makeBuffer(64);
    const std::string missing = run("scale", {4, 1, 1}, [&](ComputeCommandEncoder& e) { e.setBuffer(in, 0, 0); });
    EXPECT_NE(missing, "");
    const std::string wrongSize = run("scale", {4, 1, 1}, [&](ComputeCommandEncoder& e) {
        e.setBuffer(in, 0, 0);
        e.setBuffer(in, 0, 1);
        e.setValue(1.0, 2); // a double where the kernel takes a float
    });
    EXPECT_NE(wrongSize, "");
    EXPECT_FALSE(m_library->makeFunction("noSuchKernel"));
    EXPECT_FALSE(m_device->makeBuffer(0));
}

TEST_P(GpuLayer, ACommandBufferOutlivesItsQueue)
{
    auto buffer = m_queue->makeCommandBuffer();
    m_queue.reset();
    auto out = m_device->makeBuffer(4 * sizeof(int));
    auto encoder = buffer->makeComputeCommandEncoder();
    encoder->setComputePipelineState(pipeline("layout"));
    encoder->setBuffer(out, 0, 0);
    encoder->dispatchThreads({1, 1, 1}, {1, 1, 1});
    encoder->endEncoding();
    buffer->commit();
    buffer->waitUntilCompleted();
    EXPECT_EQ(buffer->status(), CommandBuffer::Status::completed) << buffer->error();
    EXPECT_EQ(contents<int>(out, 1)[0], int(sizeof(Params)));
}

TEST_P(GpuLayer, BindingsLastForTheEncoderAndDispatchesKeepTheirOwn)
{
    std::vector<float> input{1, 2, 3, 4};
    auto in = m_device->makeBuffer(input.data(), input.size() * sizeof(float));
    auto half = m_device->makeBuffer(input.size() * sizeof(float));
    auto twice = m_device->makeBuffer(input.size() * sizeof(float));
    auto sizes = m_device->makeBuffer(4 * sizeof(int));
    auto buffer = m_queue->makeCommandBuffer();
    {
        auto encoder = buffer->makeComputeCommandEncoder();
        encoder->setComputePipelineState(pipeline("scale"));
        encoder->setBuffer(in, 0, 0);
        encoder->setBuffer(half, 0, 1);
        encoder->setValue(0.5f, 2);
        encoder->dispatchThreads({4, 1, 1}, {4, 1, 1});
        encoder->setBuffer(twice, 0, 1); // rebinding must not reach the dispatch already encoded
        encoder->setValue(2.0f, 2);
        encoder->dispatchThreads({4, 1, 1}, {4, 1, 1});
        encoder->setComputePipelineState(pipeline("layout")); // one parameter; three are still bound
        encoder->setBuffer(sizes, 0, 0);
        encoder->dispatchThreads({1, 1, 1}, {1, 1, 1});
        encoder->endEncoding();
    } // the encoder is gone before the commit
    buffer->commit();
    buffer->waitUntilCompleted();
    ASSERT_EQ(buffer->status(), CommandBuffer::Status::completed) << buffer->error();
    EXPECT_EQ(contents<float>(half, 4), (std::vector<float>{0.5f, 1, 1.5f, 2}));
    EXPECT_EQ(contents<float>(twice, 4), (std::vector<float>{2, 4, 6, 8}));
    EXPECT_EQ(contents<int>(sizes, 1)[0], int(sizeof(Params)));
}

INSTANTIATE_TEST_SUITE_P(Backends, GpuLayer, ::testing::Values(Backend::cpu, Backend::opencl),
                         [](const ::testing::TestParamInfo<Backend>& p) { return p.param == Backend::cpu ? "CPU" : "OpenCL"; });

TEST(GpuLibrary, CompileFailuresGiveTheCompilerMessages)
{
    auto cl = openclDevice();
    if (cl) {
        std::string error;
        EXPECT_FALSE(cl->makeLibrary({"broken.cl", "__kernel void k(__global float* p)\n{\n    p[0] = undefinedName;\n}\n", nullptr}, error));
        EXPECT_NE(error.find("broken.cl:3"), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(cpuDevice()->makeLibrary({"broken.cl", "", nullptr}, error));
    EXPECT_NE(error.find("broken.cl"), std::string::npos);
}

TEST(GpuDevices, EnvironmentPicksTheBackend)
{
    {
        testing_support::ScopedEnv env("QUORIN_GPU", "cpu");
        EXPECT_EQ(systemDefaultDevice()->backend(), Backend::cpu);
    }
    if (openclDevice()) {
        testing_support::ScopedEnv env("QUORIN_GPU", "opencl");
        EXPECT_EQ(systemDefaultDevice()->backend(), Backend::opencl);
    }
}

} // namespace
