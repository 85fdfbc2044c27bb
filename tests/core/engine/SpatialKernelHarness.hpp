/*
 * Gives the tests of the spatial kernels one way to run them on a device and compare what comes
 * out. A Harness builds the library and the queue from a device; pictures are uploaded to
 * textures, a kernel or the whole chain of spatial passes runs, and the result is downloaded as
 * floats. Calls that run work wait for it to finish, so a download may follow at once. Failures
 * are reported as non-fatal expectations, which lets a test go on, so callers check ready() and
 * the returned values. OnEachBackend creates such a harness for each test.
 */
#pragma once
// Runs the spatial kernels of QuorinPro.cl on one backend: pictures in and out of textures, one
// dispatch per call, and the comparison of two pictures with the worst difference in the message.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <Imath/half.h>
#include <gtest/gtest.h>

#include "core/engine/GPUProgramKernels.hpp"
#include "core/engine/KernelParameters.hpp"
#include "core/engine/Picture.hpp"
#include "core/engine/SpatialPasses.hpp"
#include "platform/gpu/Gpu.hpp"
#include "platform/paths/Paths.hpp"
#include "tests/support/GpuBackends.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/TestPictures.hpp"

namespace spatial_test {

using ColorEngine::Picture;
using platform::gpu::Backend;
using platform::gpu::PixelFormat;

// The frame argument every spatial kernel takes last.
using Frame = kernel::SpatialFrame;

// The number tells a kernel how its textures store their values; pass sends it for both the input
// and the output.
inline int formatCode(PixelFormat format) { return format == PixelFormat::rgba16Float ? 1 : 0; }

// Carries both the kernel text and the address of the CPU kernel table, so one source serves
// whichever backend the device belongs to. The file is read again on each call.
inline platform::gpu::KernelSource bundledSource()
{
    return {"QuorinPro.cl", testing_support::readFile(platform::paths::resource("QuorinPro.cl")),
            &GPUProgram::cpuKernels()};
}

class Harness {
public:
    // The device must not be null, as it is used at once. A constructor cannot use the fatal
    // ASSERT macros, which return from the function, so a failed build leaves the library null and
    // ready() reports it.
    explicit Harness(std::shared_ptr<platform::gpu::Device> device,
                     const platform::gpu::KernelSource& source = bundledSource())
        : m_device(std::move(device))
    {
        std::string error;
        m_library = m_device->makeLibrary(source, error);
        EXPECT_TRUE(m_library) << error;
        m_queue = m_device->makeCommandQueue();
    }

    bool ready() const { return m_library && m_queue; }
    platform::gpu::Device& device() { return *m_device; }
    const std::shared_ptr<platform::gpu::Device>& devicePointer() const { return m_device; }
    const std::shared_ptr<platform::gpu::Library>& library() const { return m_library; }
    const std::shared_ptr<platform::gpu::CommandQueue>& queue() const { return m_queue; }

    std::shared_ptr<platform::gpu::Texture> texture(int width, int height, PixelFormat format)
    {
        // Shared storage lets upload and download copy straight between memory and the texture.
        auto t = m_device->makeTexture(platform::gpu::TextureDescriptor::texture2D(
            format, size_t(width), size_t(height), platform::gpu::StorageMode::shared));
        EXPECT_TRUE(t);
        return t;
    }

    // The picture holds floats, so for the half format each value is rounded first: 0.1 becomes
    // about 0.09998. Expected values for a half texture have to allow for that.
    std::shared_ptr<platform::gpu::Texture> upload(const Picture& picture,
                                                   PixelFormat format = PixelFormat::rgba32Float)
    {
        auto t = texture(picture.width, picture.height, format);
        if (format == PixelFormat::rgba16Float) {
            std::vector<uint16_t> bits(picture.rgba.size());
            for (size_t i = 0; i < bits.size(); ++i)
                bits[i] = Imath::half(picture.rgba[i]).bits();
            EXPECT_TRUE(t->replace(bits.data(), t->descriptor().bytesPerRow()));
        } else {
            EXPECT_TRUE(t->replace(picture.rgba.data(), t->descriptor().bytesPerRow()));
        }
        return t;
    }

    // The texture's own format decides how the bytes are read. Widening a half to a float is
    // exact, so this adds no error to the comparison. The work that writes the texture must have
    // completed before the call.
    Picture download(const platform::gpu::Texture& t)
    {
        Picture picture(int(t.width()), int(t.height()));
        if (t.format() == PixelFormat::rgba16Float) {
            std::vector<uint16_t> bits(picture.rgba.size());
            EXPECT_TRUE(t.getBytes(bits.data(), t.descriptor().bytesPerRow()));
            for (size_t i = 0; i < bits.size(); ++i) {
                Imath::half h;
                // The bits are set as they are. Converting the integer as a number would be wrong:
                // 0x3C00 stands for 1.0 but would turn into 15360.
                h.setBits(bits[i]);
                picture.rgba[i] = float(h);
            }
        } else {
            EXPECT_TRUE(t.getBytes(picture.rgba.data(), t.descriptor().bytesPerRow()));
        }
        return picture;
    }

    // Builds the state anew on each call. A missing function or a failed build is recorded with
    // its cause, and the caller gets null.
    std::shared_ptr<platform::gpu::ComputePipelineState> pipeline(const char* name)
    {
        auto function = m_library->makeFunction(name);
        EXPECT_TRUE(function) << name;
        if (!function)
            return nullptr;
        std::string error;
        auto state = m_device->makeComputePipelineState(*function, error);
        EXPECT_TRUE(state) << error;
        return state;
    }

    // One dispatch of the kernel over width x height; the command buffer's error, empty on success.
    template<class Bind> std::string run(const char* kernel, int width, int height, Bind bind)
    {
        auto buffer = m_queue->makeCommandBuffer();
        auto encoder = buffer->makeComputeCommandEncoder();
        encoder->setComputePipelineState(pipeline(kernel));
        // The caller sets textures and values here, after the pipeline and before the dispatch
        // that uses them.
        bind(*encoder);
        // The first size counts threads, one per pixel, and the second is the group size, so the
        // picture need not be a multiple of 16.
        encoder->dispatchThreads({size_t(width), size_t(height), 1}, {16, 16, 1});
        encoder->endEncoding();
        buffer->commit();
        buffer->waitUntilCompleted();
        // The status is read after the wait, since before it the buffer could still be running.
        return buffer->status() == platform::gpu::CommandBuffer::Status::completed ? std::string() : buffer->error();
    }

    // The spatial passes of `marks` on `input`, encoded, committed and waited for; nothing when they
    // could not be encoded.
    std::optional<SpatialPasses::Encoded> spatialPasses(const SpatialPasses::Pipelines& pipelines, const Picture& input,
                                                        platform::gpu::PixelFormat format,
                                                        const std::shared_ptr<platform::gpu::Buffer>& program,
                                                        std::span<const GPUProgram::SpatialMark> marks,
                                                        const std::shared_ptr<platform::gpu::Buffer>& tables,
                                                        const std::shared_ptr<platform::gpu::Texture>& gamut,
                                                        int imageWidth,
                                                        std::optional<SpatialPasses::Place> place = std::nullopt)
    {
        auto commands = m_queue->makeCommandBuffer();
        auto encoded = SpatialPasses::encode(*commands, pipelines, upload(input, format), program, marks, tables, gamut,
                                             imageWidth, format, place);
        EXPECT_TRUE(encoded);
        if (!encoded)
            return std::nullopt;
        commands->commit();
        commands->waitUntilCompleted();
        EXPECT_EQ(commands->status(), platform::gpu::CommandBuffer::Status::completed) << commands->error();
        // Returned even when the status check above failed: the test is marked as failed by then,
        // but the texture may still be inspected.
        return encoded;
    }

    // A kernel of the usual shape over the first texture's size: textures at 0, 1, ..., then the
    // parameters, then the frame.
    template<class Parameters>
    std::string pass(const char* kernel, std::initializer_list<std::shared_ptr<platform::gpu::Texture>> textures,
                     const Parameters& parameters)
    {
        // The list needs at least one texture. The first sets the grid and both format codes, so
        // the textures of one call are expected to share its format.
        const platform::gpu::Texture& first = **textures.begin();
        const Frame frame{int(first.width()), int(first.height()), formatCode(first.format()),
                          formatCode(first.format())};
        return run(kernel, frame.width, frame.height, [&](platform::gpu::ComputeCommandEncoder& e) {
            unsigned index = 0;
            for (const auto& t : textures)
                e.setTexture(t, index++);
            // After the loop index equals the number of textures: with three of them at 0 to 2,
            // the parameters go to 3 and the frame to 4.
            e.setValue(parameters, index);
            e.setValue(frame, index + 1);
        });
    }

private:
    std::shared_ptr<platform::gpu::Device> m_device;
    std::shared_ptr<platform::gpu::Library> m_library;
    std::shared_ptr<platform::gpu::CommandQueue> m_queue;
};

// A test run on each backend with a harness of its device; skipped where OpenCL is missing and
// not required.
class OnEachBackend : public testing_support::BackendTest {
protected:
    void SetUp() override
    {
        // A skip or a fatal failure in the base's SetUp returns only from that function, so it has
        // to be checked before device() is used.
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_harness.emplace(device());
        ASSERT_TRUE(m_harness->ready());
    }

    // Valid once SetUp has passed; a test body does not run after a skip or a fatal failure there.
    Harness& h() { return *m_harness; }

    // Optional because the device is known only in SetUp, after the fixture has been constructed.
    std::optional<Harness> m_harness;
};

// Equal within `tolerance` x max(|expected|, 1) per component; the message names the worst one.
inline ::testing::AssertionResult nearPictures(const Picture& actual, const Picture& expected, float tolerance)
{
    // Sizes are compared first, as the loop below uses one index for both pictures.
    if (actual.width != expected.width || actual.height != expected.height)
        return ::testing::AssertionFailure() << "size " << actual.width << "x" << actual.height << ", expected "
                                             << expected.width << "x" << expected.height;
    float worst = 0;
    size_t where = 0;
    for (size_t i = 0; i < expected.rgba.size(); ++i) {
        // Above 1 the error is relative, below it absolute: an error of 0.02 counts as 0.005
        // against an expected 4, but as 0.02 against 0.01.
        const float scale = std::max(std::fabs(expected.rgba[i]), 1.0f);
        const float error = std::fabs(actual.rgba[i] - expected.rgba[i]) / scale;
        if (!(error <= worst)) {
            worst = error;
            where = i;
        }
    }
    if (worst <= tolerance)
        return ::testing::AssertionSuccess();
    // Four floats make a pixel. At width 10, index 93 is pixel 23, which is x 3, y 2, channel 1.
    const size_t pixel = where / 4;
    return ::testing::AssertionFailure() << "worst error " << worst << " > tolerance " << tolerance << " at x "
                                         << pixel % size_t(expected.width) << ", y " << pixel / size_t(expected.width)
                                         << ", channel " << where % 4 << ": " << actual.rgba[where] << " vs "
                                         << expected.rgba[where];
}

using testing_support::edgesAndNoise;

} // namespace spatial_test
