/*
 * Runs small compute kernels through the device layer and compares the results with values worked
 * out on the host. Most tests are parameterised over the backends and share one path: the fixture
 * makes a library and a queue, an encoder records a pipeline, bindings and dispatches, and the
 * command buffer is committed and waited for before its status and buffers are read. Encoding
 * mistakes surface as the command buffer's error status, so failure tests look there. The
 * remaining tests cover what belongs to one backend, such as compiler messages, the OpenCL
 * environment and texture row sizes.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <numeric>
#include <thread>

#include <Imath/half.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/gpu/Gpu.hpp"
#include "tests/support/GpuBackends.hpp"
#include "tests/support/TempDir.hpp"

#include "LayerKernelsCpuKernels.hpp"

namespace {

using namespace platform::gpu;

// The layout kernel reports its own size and offsets and a test compares them with this struct, so
// a change here needs the same change in the kernel source. gain takes bytes 0 to 15, offset is at
// 16, width at 20, and the two pads fill up to 32.
struct Params {
    float gain[4];
    float offset;
    int width;
    int pad0;
    int pad1;
};
static_assert(sizeof(Params) == 32);

// Carries the kernels in two forms, the OpenCL text read from disk on each call and the table of
// CPU kernels, so one source serves each backend. A caller may clear the table in its copy to
// leave only the text.
KernelSource layerSource()
{
    return {"LayerKernels.cl",
            testing_support::readFile(std::filesystem::path(QUORIN_TEST_SOURCE_DIR) / "LayerKernels.cl"),
            &LayerKernelsCpuKernels()};
}

// Gives each test its own library and queue on the backend under test. Tests call run for a single
// dispatch that is waited for, or use m_queue directly when they need several dispatches or
// control over the command buffer's life.
class GpuLayer : public testing_support::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so without
        // this check the code below would go on to use a device that may not be there.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_device = device();
        std::string error;
        m_library = m_device->makeLibrary(layerSource(), error);
        ASSERT_TRUE(m_library) << error;
        m_queue = m_device->makeCommandQueue();
        ASSERT_TRUE(m_queue);
    }

    // Builds a new state on each call from the library made in SetUp. The name must be a kernel
    // that the library holds, since the function is dereferenced right after the lookup.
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
    template<class Bind> std::string run(const char* kernel, Size3 grid, Bind bind)
    {
        auto buffer = m_queue->makeCommandBuffer();
        auto encoder = buffer->makeComputeCommandEncoder();
        encoder->setComputePipelineState(pipeline(kernel));
        bind(*encoder);
        encoder->dispatchThreads(grid, {16, 16, 1});
        encoder->endEncoding();
        buffer->commit();
        buffer->waitUntilCompleted();
        // The added space keeps the result non-empty when a failed buffer has an empty error text;
        // otherwise a comparison with "" would take that failure for success.
        return buffer->status() == CommandBuffer::Status::completed ? std::string() : buffer->error() + " ";
    }

    // Copies count elements from the start of the buffer and reads the bytes as T, whatever type
    // was written. Some tests use this to take ints from a buffer sized in floats.
    template<class T> std::vector<T> contents(const std::shared_ptr<Buffer>& buffer, size_t count)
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
    // Each element holds its own index, so a result tells which input element it came from.
    std::iota(input.begin(), input.end(), 0.0f);
    auto in = m_device->makeBuffer(input.data(), input.size() * sizeof(float));
    auto out = m_device->makeBuffer(512 * sizeof(float));
    EXPECT_EQ(run("scale", {512, 1, 1},
                  [&](ComputeCommandEncoder& e) {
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
    // Element 2 reads input 2 + 256 = 258, and half of that is 129.
    EXPECT_EQ(mapped[2], 129.0f);
    mapped[0] = 42.0f;
    // The value stored through the mapped pointer must be visible to a read with no call in
    // between to hand it over.
    EXPECT_EQ(contents<float>(out, 1)[0], 42.0f);
}

TEST_P(GpuLayer, BuffersAtOffsetsFinerThanTheDeviceAlignment)
{
    // Offsets the kernels' element types allow, below any device's base-address alignment.
    std::vector<float> input(96);
    std::iota(input.begin(), input.end(), 0.0f);
    auto in = m_device->makeBuffer(input.data(), input.size() * sizeof(float));
    // The -1 fill marks the elements that the dispatch must leave alone.
    std::vector<float> initial(64, -1.0f);
    auto out = m_device->makeBuffer(initial.data(), initial.size() * sizeof(float));
    EXPECT_EQ(run("scale", {16, 1, 1},
                  [&](ComputeCommandEncoder& e) {
                      // The input starts 68 bytes in and the output 16 bytes in, both multiples of
                      // a float's 4 bytes.
                      e.setBuffer(in, 17 * sizeof(float), 0);
                      e.setBuffer(out, 4 * sizeof(float), 1);
                      e.setValue(2.0f, 2);
                  }),
              "");
    const std::vector<float> result = contents<float>(out, 64);
    // Output 4 takes input 17 and gives 34, and output 19 takes input 32 and gives 64. A device
    // that copies the region out and back must not disturb the elements on either side of these
    // sixteen.
    for (size_t i = 0; i < result.size(); ++i)
        EXPECT_EQ(result[i], i >= 4 && i < 20 ? (float(i) - 4.0f + 17.0f) * 2.0f : -1.0f) << i;
    EXPECT_EQ(contents<float>(in, input.size()), input) << "a read-only binding is left as it was";
}

TEST_P(GpuLayer, StructArgumentsMatchTheHostLayout)
{
    auto out = m_device->makeBuffer(4 * sizeof(int));
    EXPECT_EQ(run("layout", {1, 1, 1}, [&](ComputeCommandEncoder& e) { e.setBuffer(out, 0, 0); }), "");
    // With the struct above this is 32, 0, 16 and 20.
    EXPECT_EQ(contents<int>(out, 4),
              (std::vector<int>{int(sizeof(Params)), int(offsetof(Params, gain)), int(offsetof(Params, offset)),
                                int(offsetof(Params, width))}));

    // Neither side is a multiple of the 16 by 16 group that run asks for, and the two differ, so
    // swapped axes would show.
    const size_t w = 7, h = 5;
    std::vector<float> pixels(w * h * 4, 1.0f);
    auto in = m_device->makeBuffer(pixels.data(), pixels.size() * sizeof(float));
    auto result = m_device->makeTexture(TextureDescriptor::texture2D(PixelFormat::rgba32Float, w, h));
    ASSERT_TRUE(result);
    const Params p{{1.0f, 2.0f, 3.0f, 4.0f}, 0.25f, int(w), 0, 0};
    EXPECT_EQ(run("gain2d", {w, h, 1},
                  [&](ComputeCommandEncoder& e) {
                      e.setBuffer(in, 0, 0);
                      e.setTexture(result, 1);
                      e.setValue(p, 2);
                  }),
              "");
    std::vector<float> back(w * h * 4);
    // A row is 7 pixels of four 4-byte channels, 7 * 16 = 112 bytes.
    ASSERT_TRUE(result->getBytes(back.data(), w * 16));
    // The input is all ones, so a channel ends as its gain plus the offset: 1.25, 2.25, 3.25 and
    // 4.25, repeating for each pixel.
    for (size_t i = 0; i < back.size(); ++i)
        EXPECT_EQ(back[i], p.gain[i % 4] + 0.25f) << i;
}

TEST_P(GpuLayer, AtomicsHalvesAndThreeDimensionalGrids)
{
    std::vector<float> values(1000);
    // Adding 0.05 puts each value in the middle of a tenth, away from the bin edges where rounding
    // could move it. The 1000 values cycle through ten bins, so each bin gets 100.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = float(i % 10) / 10.0f + 0.05f;
    auto in = m_device->makeBuffer(values.data(), values.size() * sizeof(float));
    // The kernel's counts start from the zeros of a new buffer; nothing here clears the bins
    // first.
    auto bins = m_device->makeBuffer(10 * sizeof(unsigned));
    EXPECT_EQ(run("histogram", {values.size(), 1, 1},
                  [&](ComputeCommandEncoder& e) {
                      e.setBuffer(in, 0, 0);
                      e.setBuffer(bins, 0, 1);
                      e.setValue(10, 2);
                  }),
              "");
    EXPECT_EQ(contents<unsigned>(bins, 10), std::vector<unsigned>(10, 100u));

    // 65504 is the largest finite half. 1e-7 is below the smallest normal half and is stored as a
    // subnormal, which a device that flushes those to zero would lose.
    const std::vector<Imath::half> halves{Imath::half(0.5f), Imath::half(-2.0f), Imath::half(65504.0f),
                                          Imath::half(1e-7f)};
    auto h = m_device->makeBuffer(halves.data(), halves.size() * sizeof(Imath::half));
    auto f = m_device->makeBuffer(halves.size() * sizeof(float));
    EXPECT_EQ(run("halves", {halves.size(), 1, 1},
                  [&](ComputeCommandEncoder& e) {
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
    // The last cell, x = 2, y = 3, z = 4, lies at (4 * 4 + 3) * 3 + 2 = 59 and holds x + 10y +
    // 100z = 432.
    EXPECT_EQ(cells[(4 * 4 + 3) * 3 + 2], 2 + 30 + 400);
}

TEST_P(GpuLayer, BadBindingsFailTheCommandBuffer)
{
    auto in = m_device->makeBuffer(64);
    // Only slot 0 is bound; the output in slot 1 and the factor in slot 2 are left out.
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

TEST_P(GpuLayer, WorkDimensionsFollowTheGrid)
{
    auto out = m_device->makeBuffer(2 * sizeof(int));
    // sizes packs the grid into decimal digits, so 2 by 1 by 4 reads 214. dims runs up to the last
    // axis longer than 1: a grid of 1 by 3 by 1 has two dimensions although its width is 1, and 2
    // by 1 by 4 has three.
    const struct {
        Size3 grid;
        int dims;
        int sizes;
    } cases[] = {
        {{1, 1, 1}, 1, 111}, {{4, 1, 1}, 1, 411}, {{1, 3, 1}, 2, 131}, {{2, 3, 1}, 2, 231}, {{2, 1, 4}, 3, 214}};
    for (const auto& c : cases) {
        EXPECT_EQ(run("dims", c.grid, [&](ComputeCommandEncoder& e) { e.setBuffer(out, 0, 0); }), "");
        EXPECT_EQ(contents<int>(out, 2), (std::vector<int>{c.dims, c.sizes})) << c.sizes;
    }
}

TEST_P(GpuLayer, EveryWorkItemRunsOnceWithItsIds)
{
    // One long row, a few long rows, a thin volume, many short rows.
    for (const Size3 grid : {Size3{70000, 1, 1}, Size3{9001, 3, 1}, Size3{5003, 2, 3}, Size3{7, 300, 1}}) {
        const size_t n = grid.width * grid.height * grid.depth;
        auto out = m_device->makeBuffer(n * sizeof(int));
        EXPECT_EQ(run("ids", grid, [&](ComputeCommandEncoder& e) { e.setBuffer(out, 0, 0); }), "");
        const std::vector<int> got = contents<int>(out, n);
        // Counting the mismatches gives one failure for a grid instead of one for each of up to
        // 70000 cells.
        size_t wrong = 0;
        for (size_t i = 0; i < n; ++i) {
            // Undoes the index, where x varies fastest, then y, then z. In the 9001 by 3 grid, i =
            // 9001 gives x = 0, y = 1, z = 0 and the value 100000. The largest value, from y = 299
            // in the last grid, is 29900006 and fits an int.
            const size_t x = i % grid.width, y = i / grid.width % grid.height, z = i / grid.width / grid.height;
            wrong += got[i] != int(x + 100000 * y + 1000000 * z);
        }
        EXPECT_EQ(wrong, 0u) << grid.width << "x" << grid.height << "x" << grid.depth;
    }
}

TEST_P(GpuLayer, NaNThroughMinMaxClampAndFminFmax)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // a, b, then min max fmin fmax clamp(a,0,1) min(splat(a),b) isnan(a)+2isinf(b)
    const struct {
        float a, b;
        // min and max follow a < b ? a : b and a > b ? a : b, so a NaN on either side yields b:
        // min(NaN, 0.5) is 0.5, while min(0.5, NaN) is NaN. fmin and fmax return the number if
        // there is one. clamp takes a NaN to its lower bound, 0.
        float expected[7];
    } cases[] = {
        {nan, 0.5f, {0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 0.5f, 1.0f}},
        {0.5f, nan, {nan, nan, 0.5f, 0.5f, 0.5f, nan, 0.0f}},
        {nan, nan, {nan, nan, nan, nan, 0.0f, nan, 1.0f}},
        {-1.0f, inf, {-1.0f, inf, -1.0f, inf, 0.0f, -1.0f, 2.0f}},
        {2.0f, -3.0f, {-3.0f, 2.0f, -3.0f, 2.0f, 1.0f, -3.0f, 0.0f}},
    };
    std::vector<float> a, b;
    for (const auto& c : cases) {
        a.push_back(c.a);
        b.push_back(c.b);
    }
    auto ab = m_device->makeBuffer(a.data(), a.size() * sizeof(float));
    auto bb = m_device->makeBuffer(b.data(), b.size() * sizeof(float));
    // Each case fills eight floats: the seven probes in the table and one sign check.
    auto out = m_device->makeBuffer(a.size() * 8 * sizeof(float));
    EXPECT_EQ(run("nan_probe", {a.size(), 1, 1},
                  [&](ComputeCommandEncoder& e) {
                      e.setBuffer(ab, 0, 0);
                      e.setBuffer(bb, 0, 1);
                      e.setBuffer(out, 0, 2);
                  }),
              "");
    const std::vector<float> got = contents<float>(out, a.size() * 8);
    for (size_t i = 0; i < a.size(); ++i) {
        for (size_t k = 0; k < 7; ++k) {
            const float want = cases[i].expected[k];
            const float have = got[i * 8 + k];
            // NaN is unequal even to itself, so an expected NaN needs its own test.
            if (std::isnan(want))
                EXPECT_TRUE(std::isnan(have)) << "case " << i << " probe " << k << ": " << have;
            else
                EXPECT_EQ(have, want) << "case " << i << " probe " << k;
        }
        // The eighth value is a with its sign bit flipped through the integer view. signbit reads
        // the sign of a NaN too, where a comparison of values could not.
        EXPECT_EQ(std::signbit(got[i * 8 + 7]), !std::signbit(cases[i].a)) << "as_float(as_int()) " << i;
    }
}

TEST_P(GpuLayer, HalfStoresRoundLikeImath)
{
    const float tiny = std::ldexp(1.0f, -24); // the smallest subnormal half
    // Halves near 1 are 2^-10 apart, so the first two values are ties that go to the even
    // neighbour: 1 + 2^-11 falls to 1, and 1 + 3 * 2^-11 rises to 1 + 2^-9. The third is past its
    // midpoint and rises to 1 + 2^-10. 65519 still rounds to 65504, while 65520 is the tie that
    // becomes infinity. Half of tiny is a tie that goes to zero, and 1.5 of it goes to two.
    const std::vector<float> values{1.0f + std::ldexp(1.0f, -11),
                                    1.0f + 3.0f * std::ldexp(1.0f, -11),
                                    1.0f + std::ldexp(1.0f, -11) * 1.5f,
                                    65504.0f,
                                    65519.0f,
                                    65520.0f,
                                    1e9f,
                                    -0.0f,
                                    tiny,
                                    tiny * 0.5f,
                                    tiny * 0.75f,
                                    tiny * 1.5f,
                                    -std::numeric_limits<float>::infinity(),
                                    std::ldexp(1.0f, -14) * 0.999f};
    auto in = m_device->makeBuffer(values.data(), values.size() * sizeof(float));
    auto out = m_device->makeBuffer(values.size() * sizeof(uint16_t));
    EXPECT_EQ(run("store_halves", {values.size(), 1, 1},
                  [&](ComputeCommandEncoder& e) {
                      e.setBuffer(in, 0, 0);
                      e.setBuffer(out, 0, 1);
                  }),
              "");
    // Comparing bits instead of values tells -0 from 0.
    const std::vector<uint16_t> bits = contents<uint16_t>(out, values.size());
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(bits[i], Imath::half(values[i]).bits()) << values[i];
}

// Mirrors Tint: float3 is 16 bytes and 16-aligned on both sides.
struct alignas(16) Tint {
    float colour[3];
    // Fills the fourth float of colour's 16 bytes, so amount lands at 16 and mode at 20. The two
    // ints of pad1 then bring the size to 32.
    float pad0;
    float amount;
    int mode;
    int pad1[2];
};
static_assert(sizeof(Tint) == 32);
// Mirrors Pair: float2 is 8-aligned.
struct Pair {
    float weight;
    // Moves uv from offset 4 to 8, where a float2 may start; the struct is then 16 bytes.
    float pad;
    float uv[2];
};

TEST_P(GpuLayer, StructsWithFloat3AndFloat2MatchTheHostLayout)
{
    auto out = m_device->makeBuffer(6 * sizeof(float));
    EXPECT_EQ(run("tint_layout", {1, 1, 1}, [&](ComputeCommandEncoder& e) { e.setBuffer(out, 0, 0); }), "");
    // The values are 32, 0, 16, 20, 16 and 8. The buffer is sized in floats but holds ints here,
    // which have the same 4 bytes, and is used again for floats below.
    EXPECT_EQ(contents<int>(out, 6),
              (std::vector<int>{int(sizeof(Tint)), int(offsetof(Tint, colour)), int(offsetof(Tint, amount)),
                                int(offsetof(Tint, mode)), int(sizeof(Pair)), int(offsetof(Pair, uv))}));
    const Tint t{{0.25f, -2.0f, 8.5f}, 0.0f, 0.75f, 3, {0, 0}};
    EXPECT_EQ(run("tint_echo", {1, 1, 1},
                  [&](ComputeCommandEncoder& e) {
                      e.setValue(t, 0);
                      e.setBuffer(out, 0, 1);
                  }),
              "");
    // The kernel returns the int mode as a float, hence 3.0f.
    EXPECT_EQ(contents<float>(out, 5), (std::vector<float>{0.25f, -2.0f, 8.5f, 0.75f, 3.0f}));
}

TEST_P(GpuLayer, EachDispatchKeepsTheArgumentsItWasGiven)
{
    std::vector<float> input(64, 1.0f);
    auto in = m_device->makeBuffer(input.data(), input.size() * sizeof(float));
    auto first = m_device->makeBuffer(input.size() * sizeof(float));
    auto second = m_device->makeBuffer(input.size() * sizeof(float));
    auto commandBuffer = m_queue->makeCommandBuffer();
    {
        auto encoder = commandBuffer->makeComputeCommandEncoder();
        encoder->setComputePipelineState(pipeline("scale"));
        encoder->setBuffer(in, 0, 0);
        encoder->setBuffer(first, 0, 1);
        encoder->setValue(2.0f, 2);
        encoder->dispatchThreads({input.size(), 1, 1}, {64, 1, 1});
        // Only the output and the factor change; the pipeline and the input in slot 0 carry over.
        // If a dispatch looked up its bindings when it ran, the first would write to second with a
        // factor of 3 and leave first at zero.
        encoder->setBuffer(second, 0, 1);
        encoder->setValue(3.0f, 2);
        encoder->dispatchThreads({input.size(), 1, 1}, {64, 1, 1});
        encoder->endEncoding();
    } // the encoder is gone before the commands run
    commandBuffer->commit();
    commandBuffer->waitUntilCompleted();
    ASSERT_EQ(commandBuffer->status(), CommandBuffer::Status::completed) << commandBuffer->error();
    EXPECT_EQ(contents<float>(first, input.size()), std::vector<float>(input.size(), 2.0f));
    EXPECT_EQ(contents<float>(second, input.size()), std::vector<float>(input.size(), 3.0f));
}

TEST_P(GpuLayer, ArgumentsOfTheWrongKindFailCleanly)
{
    auto in = m_device->makeBuffer(256 * sizeof(float));
    auto out = m_device->makeBuffer(256 * sizeof(float));
    const double eight = 8.0; // as many bytes as a buffer handle
    struct Case {
        const char* what;
        std::function<void(ComputeCommandEncoder&)> bind;
    };
    // Each case binds all three slots of the scale kernel and spoils just one, so a failure can be
    // traced to that slot.
    const Case cases[] = {
        {"bytes for a buffer",
         [&](ComputeCommandEncoder& e) {
             e.setValue(eight, 0);
             e.setBuffer(out, 0, 1);
             e.setValue(1.0f, 2);
         }},
        {"a buffer for a value",
         [&](ComputeCommandEncoder& e) {
             e.setBuffer(in, 0, 0);
             e.setBuffer(out, 0, 1);
             e.setBuffer(in, 0, 2);
         }},
        {"a null buffer",
         [&](ComputeCommandEncoder& e) {
             e.setBuffer(nullptr, 0, 0);
             e.setBuffer(out, 0, 1);
             e.setValue(1.0f, 2);
         }},
        {"an offset past the end",
         [&](ComputeCommandEncoder& e) {
             e.setBuffer(in, 0, 0);
             // The buffer is 256 * 4 = 1024 bytes long, so offset 2048 lies wholly outside it.
             e.setBuffer(out, 2048, 1);
             e.setValue(1.0f, 2);
         }},
    };
    for (const Case& c : cases)
        EXPECT_NE(run("scale", {4, 1, 1}, c.bind), "") << c.what;
    // A float4 buffer bound where its elements would be misaligned.
    EXPECT_NE(run("copy4", {4, 1, 1},
                  [&](ComputeCommandEncoder& e) {
                      // Four bytes is a valid offset for floats, but a float4 must start on a
                      // multiple of 16.
                      e.setBuffer(in, 4, 0);
                      e.setBuffer(out, 0, 1);
                  }),
              "");
}

TEST_P(GpuLayer, CommandBufferLifecycle)
{
    auto in = m_device->makeBuffer(64 * sizeof(float));
    auto out = m_device->makeBuffer(64 * sizeof(float));
    // An encoder that has ended takes no more dispatches.
    auto ended = m_queue->makeCommandBuffer();
    auto encoder = ended->makeComputeCommandEncoder();
    ASSERT_TRUE(encoder);
    EXPECT_FALSE(ended->makeComputeCommandEncoder()) << "one open encoder at a time";
    encoder->setComputePipelineState(pipeline("scale"));
    encoder->endEncoding();
    // These bindings and the dispatch would be valid before endEncoding. Called after it, they
    // must be harmless in themselves and leave the error to be found at commit.
    encoder->setBuffer(in, 0, 0);
    encoder->setBuffer(out, 0, 1);
    encoder->setValue(2.0f, 2);
    encoder->dispatchThreads({64, 1, 1}, {64, 1, 1});
    ended->commit();
    // Read without a wait: a buffer whose encoding went wrong is already in the error state when
    // commit returns.
    EXPECT_EQ(ended->status(), CommandBuffer::Status::error);
    EXPECT_NE(ended->error(), "");

    // Still open at commit.
    auto open = m_queue->makeCommandBuffer();
    auto openEncoder = open->makeComputeCommandEncoder();
    open->commit();
    EXPECT_EQ(open->status(), CommandBuffer::Status::error);
    EXPECT_FALSE(open->makeComputeCommandEncoder());

    // Handlers run once, also when added after completion.
    auto done = m_queue->makeCommandBuffer();
    int calls = 0;
    done->addCompletedHandler([&](CommandBuffer& b) {
        ++calls;
        EXPECT_EQ(b.status(), CommandBuffer::Status::completed);
    });
    // An empty command buffer completes within commit, so the count can be checked without a wait.
    // The second commit must not run the handler again.
    done->commit();
    done->commit();
    EXPECT_EQ(calls, 1);
    // On a completed buffer the handler runs inside this call.
    done->addCompletedHandler([&](CommandBuffer&) { ++calls; });
    EXPECT_EQ(calls, 2);
}

TEST_P(GpuLayer, SeveralThreadsDispatchAtOnce)
{
    // One pipeline state is made up front and shared by all the workers, even those with their own
    // queue, so its use must stand concurrent encoding.
    auto function = pipeline("scale");
    constexpr size_t threads = 6;
    constexpr size_t n = 4096;
    std::vector<std::thread> workers;
    // Each worker writes only its own slot, so no lock is needed, and the main thread reports the
    // errors after the joins.
    std::vector<std::string> errors(threads);
    auto sharedQueue = m_queue;
    // Read by every third thread at the same time as the others write their own inputs.
    std::vector<float> common(n);
    std::iota(common.begin(), common.end(), 0.0f);
    auto commonInput = m_device->makeBuffer(common.data(), n * sizeof(float));
    for (size_t t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            // Half the threads share the fixture's queue, the others make their own.
            auto queue = t % 2 == 0 ? sharedQueue : m_device->makeCommandQueue();
            // Threads 0 and 3 read the common buffer and must not write it, which is why the fill
            // loop below also tests this flag. The others fill a buffer of their own.
            const bool readsCommon = t % 3 == 0;
            auto in = readsCommon ? commonInput : m_device->makeBuffer(n * sizeof(float));
            auto out = m_device->makeBuffer(n * sizeof(float));
            // Element i holds i in the common buffer and i + t in a thread's own, so the expected
            // value needs a different base.
            const size_t base = readsCommon ? 0 : t;
            for (int round = 0; round < 20 && errors[t].empty(); ++round) {
                auto* host = static_cast<float*>(in->contents());
                if (!host) {
                    errors[t] = "no contents";
                    break;
                }
                for (size_t i = 0; i < n && !readsCommon; ++i)
                    host[i] = float(i + t);
                auto commandBuffer = queue->makeCommandBuffer();
                auto encoder = commandBuffer->makeComputeCommandEncoder();
                encoder->setComputePipelineState(function);
                encoder->setBuffer(in, 0, 0);
                encoder->setBuffer(out, 0, 1);
                // The factor changes with each round, so a result left over from the round before
                // would be noticed.
                encoder->setValue(float(round), 2);
                encoder->dispatchThreads({n, 1, 1}, {64, 1, 1});
                encoder->endEncoding();
                commandBuffer->commit();
                commandBuffer->waitUntilCompleted();
                if (commandBuffer->status() != CommandBuffer::Status::completed) {
                    errors[t] = commandBuffer->error();
                    break;
                }
                const auto* result = static_cast<const float*>(out->contents());
                // Exact comparison works because the values are whole and small: at most (4095 +
                // 5) * 19 = 77900, well inside a float's exact integers.
                for (size_t i = 0; i < n && errors[t].empty(); i += 97)
                    if (result[i] != float(i + base) * float(round))
                        errors[t] = "wrong value in thread " + std::to_string(t);
            }
        });
    }
    for (auto& w : workers)
        w.join();
    for (const std::string& e : errors)
        EXPECT_EQ(e, "");
}

TEST_P(GpuLayer, ACommandBufferOutlivesItsQueue)
{
    auto buffer = m_queue->makeCommandBuffer();
    // Drops the fixture's reference before anything is encoded, so the command buffer has to keep
    // alive whatever it needs of the queue.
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
    // The first dispatch keeps the factor 0.5 and its own output, although both slots were bound
    // again before the commit.
    EXPECT_EQ(contents<float>(half, 4), (std::vector<float>{0.5f, 1, 1.5f, 2}));
    EXPECT_EQ(contents<float>(twice, 4), (std::vector<float>{2, 4, 6, 8}));
    EXPECT_EQ(contents<int>(sizes, 1)[0], int(sizeof(Params)));
}

// Each dispatch reads what the one before wrote, through whole buffers, sub-buffers and regions
// finer than the device's alignment (which the OpenCL device copies out and back), and the completed
// handler sees the last result.
TEST_P(GpuLayer, DispatchesOfOneCommandBufferRunInOrder)
{
    constexpr size_t n = 64;
    constexpr size_t aligned = 1024; // a multiple of any device's base-address alignment
    // 12 bytes, a valid start for floats but not a multiple of 16.
    constexpr size_t fine = 3 * sizeof(float);
    std::vector<float> input(n);
    std::iota(input.begin(), input.end(), 1.0f);
    auto a = m_device->makeBuffer(input.data(), n * sizeof(float));
    auto b = m_device->makeBuffer(aligned + n * sizeof(float));
    auto c = m_device->makeBuffer(fine + n * sizeof(float));
    struct Step {
        std::shared_ptr<Buffer> in;
        size_t inOffset;
        std::shared_ptr<Buffer> out;
        size_t outOffset;
        float factor;
    };
    // The data goes a, b, c, a, c, c, b, and each step reads the region that the step before
    // wrote. A step that started early would pick up old contents and lose factors from the
    // result.
    const Step steps[] = {
        {a, 0, b, aligned, 2.0f}, {b, aligned, c, fine, 3.0f}, {c, fine, a, 0, 5.0f},
        {a, 0, c, fine, 7.0f},    {c, fine, c, 0, 11.0f},      {c, 0, b, 0, 13.0f},
    };
    auto commandBuffer = m_queue->makeCommandBuffer();
    std::vector<float> seenByHandler;
    // The handler reads the buffer itself, so the results must be readable by the time it is
    // called. seenByHandler has no lock: the check below relies on waitUntilCompleted returning
    // only after the handler has finished.
    commandBuffer->addCompletedHandler([&](CommandBuffer&) { seenByHandler = contents<float>(b, n); });
    auto encoder = commandBuffer->makeComputeCommandEncoder();
    encoder->setComputePipelineState(pipeline("scale"));
    for (const Step& step : steps) {
        encoder->setBuffer(step.in, step.inOffset, 0);
        encoder->setBuffer(step.out, step.outOffset, 1);
        encoder->setValue(step.factor, 2);
        encoder->dispatchThreads({n, 1, 1}, {64, 1, 1});
    }
    encoder->endEncoding();
    commandBuffer->commit();
    commandBuffer->waitUntilCompleted();
    ASSERT_EQ(commandBuffer->status(), CommandBuffer::Status::completed) << commandBuffer->error();
    std::vector<float> expected(n);
    // The factors multiply to 30030 and the inputs end at 64, so the largest result is 1921920,
    // which a float holds exactly. As the factors are different primes, a lost or repeated step
    // changes the product.
    std::transform(input.begin(), input.end(), expected.begin(), [](float v) { return v * 2 * 3 * 5 * 7 * 11 * 13; });
    EXPECT_EQ(seenByHandler, expected);
    EXPECT_EQ(contents<float>(b, n), expected);
}

// However a new buffer is first used, by a kernel, a read or the CPU, it holds zeros (frame-sized,
// so that zeroing it takes a while on the device).
TEST_P(GpuLayer, NewBuffersStartZeroedForEveryFirstUse)
{
    // About 8.3 million floats, or 33 MB.
    constexpr size_t n = 1920 * 1080 * 4;
    const std::vector<float> ones(n, 1.0f);
    const std::vector<float> zeros(n, 0.0f);
    for (const StorageMode storage : {StorageMode::shared, StorageMode::privateStorage}) {
        // Starts as ones, so zeros found in it afterwards must have come from the kernel copying
        // fresh with a factor of 1.
        auto out = m_device->makeBuffer(ones.data(), n * sizeof(float));
        auto fresh = m_device->makeBuffer(n * sizeof(float), storage);
        ASSERT_TRUE(out && fresh);
        EXPECT_EQ(run("scale", {n, 1, 1},
                      [&](ComputeCommandEncoder& e) {
                          e.setBuffer(fresh, 0, 0);
                          e.setBuffer(out, 0, 1);
                          e.setValue(1.0f, 2);
                      }),
                  "");
        EXPECT_TRUE(contents<float>(out, n) == zeros) << "a kernel read a new buffer";
        // Uses another new buffer, because fresh has already had its first use in the kernel.
        EXPECT_TRUE(contents<float>(m_device->makeBuffer(n * sizeof(float), storage), n) == zeros) << "a read";
    }
    auto shared = m_device->makeBuffer(n * sizeof(float), StorageMode::shared);
    const auto* host = static_cast<const float*>(shared->contents());
    ASSERT_TRUE(host);
    EXPECT_TRUE(std::equal(zeros.begin(), zeros.end(), host)) << "the CPU's view of a new shared buffer";
}

// A failing dispatch ends the command buffer, and the ones after it do not run.
TEST_P(GpuLayer, AFailedDispatchStopsTheRestOfItsCommandBuffer)
{
    constexpr size_t n = 16;
    const std::vector<float> ones(n, 1.0f);
    auto in = m_device->makeBuffer(ones.data(), n * sizeof(float));
    auto first = m_device->makeBuffer(n * sizeof(float));
    auto after = m_device->makeBuffer(n * sizeof(float));
    auto commandBuffer = m_queue->makeCommandBuffer();
    auto encoder = commandBuffer->makeComputeCommandEncoder();
    encoder->setComputePipelineState(pipeline("scale"));
    encoder->setBuffer(in, 0, 0);
    encoder->setBuffer(first, 0, 1);
    encoder->setValue(4.0f, 2);
    encoder->dispatchThreads({n, 1, 1}, {16, 1, 1});
    encoder->setValue(1.0, 2); // a double where the kernel takes a float
    encoder->dispatchThreads({n, 1, 1}, {16, 1, 1});
    // From here the bindings are valid again, so only the failure before it can keep this last
    // dispatch from running.
    encoder->setBuffer(after, 0, 1);
    encoder->setValue(4.0f, 2);
    encoder->dispatchThreads({n, 1, 1}, {16, 1, 1});
    encoder->endEncoding();
    commandBuffer->commit();
    commandBuffer->waitUntilCompleted();
    EXPECT_EQ(commandBuffer->status(), CommandBuffer::Status::error);
    EXPECT_NE(commandBuffer->error(), "");
    // The buffer was made without data and starts as zeros; had the last dispatch run, it would
    // hold 4.
    EXPECT_EQ(contents<float>(after, n), std::vector<float>(n, 0.0f));
}

INSTANTIATE_TEST_SUITE_P(Backends, GpuLayer, testing_support::allBackends(), testing_support::backendName);

TEST(GpuLibrary, CompileFailuresGiveTheCompilerMessages)
{
    auto cl = openclDevice();
    EXPECT_TRUE(cl || !testing_support::openCLRequired()) << "no OpenCL device, and QUORIN_REQUIRE_OPENCL=1";
    if (cl) {
        std::string error;
        EXPECT_FALSE(cl->makeLibrary(
            {"broken.cl", "__kernel void k(__global float* p)\n{\n    p[0] = undefinedName;\n}\n", nullptr}, error));
        // The undefined name is on the third line of the source text, so the message must carry
        // the given file name and a line number that nothing added in front has shifted.
        EXPECT_NE(error.find("broken.cl:3"), std::string::npos) << error;
    }
    std::string error;
    // With no table of CPU kernels this device cannot build a library either, and its message
    // still has to name the source.
    EXPECT_FALSE(cpuDevice()->makeLibrary({"broken.cl", "", nullptr}, error));
    EXPECT_NE(error.find("broken.cl"), std::string::npos);
}

// The OpenCL runtime sets a variable at its first enumeration, on whatever thread renders first.
// Once the environment is prepared it replaces a value there: the array other threads read stays.
TEST(OpenCLRuntime, TheFirstEnumerationLeavesAPreparedEnvironmentWhereItWas)
{
    ::unsetenv("HWLOC_PLUGINS_PATH"); // as a program starts, without the tests' environment
    prepareEnvironment();
    // Taken after prepareEnvironment, which may itself add variables. Adding a name can move the
    // array that environ points to, while replacing an existing value leaves the array in place,
    // so the pointer shows which of the two the enumeration did.
    char** const prepared = environ;
    EXPECT_TRUE(openclDevice() || !testing_support::openCLRequired()) << "no OpenCL device, and QUORIN_REQUIRE_OPENCL=1";
    EXPECT_EQ(environ, prepared);
}

// Without a CPU build the OpenCL device learns a kernel's parameters from the runtime alone: a
// binding missing from a later dispatch must fail it, not fall back on what an earlier dispatch of
// the same pipeline gave its kernel object.
class GpuOpenCL : public testing_support::OpenCLTest { };

TEST_F(GpuOpenCL, ADispatchTakesNothingFromTheOneBefore)
{
    const auto& cl = device();
    KernelSource source = layerSource();
    source.cpuKernels = nullptr;
    std::string error;
    const auto library = cl->makeLibrary(source, error);
    ASSERT_TRUE(library) << error;
    const auto pipeline = cl->makeComputePipelineState(*library->makeFunction("scale"), error);
    ASSERT_TRUE(pipeline) << error;
    const auto queue = cl->makeCommandQueue();
    constexpr size_t n = 8;
    const std::vector<float> ones(n, 1.0f);
    auto in = cl->makeBuffer(ones.data(), n * sizeof(float));
    auto out = cl->makeBuffer(n * sizeof(float));
    // Makes a new command buffer and encoder for each call, so the queue, the pipeline and the two
    // buffers are all that one dispatch shares with the next.
    const auto dispatch = [&](bool withFactor) {
        auto commandBuffer = queue->makeCommandBuffer();
        auto encoder = commandBuffer->makeComputeCommandEncoder();
        encoder->setComputePipelineState(pipeline);
        encoder->setBuffer(in, 0, 0);
        encoder->setBuffer(out, 0, 1);
        if (withFactor)
            encoder->setValue(3.0f, 2);
        encoder->dispatchThreads({n, 1, 1}, {8, 1, 1});
        encoder->endEncoding();
        commandBuffer->commit();
        commandBuffer->waitUntilCompleted();
        return commandBuffer->status();
    };
    // Gives the kernel object a factor first. OpenCL keeps a kernel's arguments until they are set
    // again, so the next dispatch would run with the old 3.0 if the gap were not detected.
    ASSERT_EQ(dispatch(true), CommandBuffer::Status::completed);
    EXPECT_EQ(dispatch(false), CommandBuffer::Status::error);
    // The pipeline must still be usable after the failed dispatch.
    EXPECT_EQ(dispatch(true), CommandBuffer::Status::completed);
}

TEST(GpuTextures, RejectSizesAndRowsThatDoNotFit)
{
    auto device = cpuDevice();
    // 2^62 pixels by 4 rows by 16 bytes is 2^68, which wraps to 0 in 64 bits, so a size computed
    // without an overflow check would look tiny.
    const size_t huge = size_t(1) << 62;
    EXPECT_FALSE(device->makeTexture(TextureDescriptor::texture2D(PixelFormat::rgba32Float, huge, 4)));
    EXPECT_FALSE(device->makeTexture(TextureDescriptor::texture2D(PixelFormat::rgba32Float, 0, 4)));
    auto texture = device->makeTexture(TextureDescriptor::texture2D(PixelFormat::r32Float, 4, 3));
    ASSERT_TRUE(texture);
    // Three rows of six floats for a texture four wide: the last two floats of each row are
    // padding.
    std::vector<float> rows(3 * 6);
    std::iota(rows.begin(), rows.end(), 0.0f);
    EXPECT_TRUE(texture->replace(rows.data(), 6 * sizeof(float))); // padded rows
    std::vector<float> back(4 * 3);
    EXPECT_TRUE(texture->getBytes(back.data(), 4 * sizeof(float)));
    // 4, 5, 10, 11, 16 and 17 were padding, so they are missing here.
    EXPECT_EQ(back, (std::vector<float>{0, 1, 2, 3, 6, 7, 8, 9, 12, 13, 14, 15}));
    // Two floats are 8 bytes, and a row of this texture needs 16.
    EXPECT_FALSE(texture->replace(rows.data(), 2 * sizeof(float))) << "rows shorter than the texture's";
    EXPECT_FALSE(texture->getBytes(back.data(), 2 * sizeof(float)));
}

TEST(GpuDevices, EnvironmentPicksTheBackend)
{
    {
        testing_support::ScopedEnv env("QUORIN_GPU", "cpu");
        // The variable has to be consulted on each call: a choice remembered from an earlier call
        // would fail one of the two checks wherever OpenCL is present.
        EXPECT_EQ(systemDefaultDevice()->backend(), Backend::cpu);
    }
    if (openclDevice()) {
        testing_support::ScopedEnv env("QUORIN_GPU", "opencl");
        EXPECT_EQ(systemDefaultDevice()->backend(), Backend::opencl);
    }
}

} // namespace
