// The bridge's GPU half on both backends: the spatial passes of a grade encoded on a tile, and the
// gamut texture.

#include <cmath>

#include <Imath/half.h>
#include <gtest/gtest.h>

#include "plugin/LUTInfo.hpp"
#include "plugin/MirandelBridge.hpp"
#include "tests/plugin/ServiceTestSupport.hpp"
#include "tests/support/GpuBackends.hpp"

namespace {

using namespace service_tests;
using platform::gpu::Backend;
using platform::gpu::PixelFormat;
using platform::gpu::TextureDescriptor;

class MirandelBridgeGpu : public testing_support::BackendTest {
protected:
    void SetUp() override
    {
        // A skip or fatal failure in the base class ends only that function, so it has to be
        // checked here before the device is used.
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_device = device();
        m_input = m_device->makeTexture(
            TextureDescriptor::texture2D(PixelFormat::rgba16Float, 64, 32, platform::gpu::StorageMode::shared));
        ASSERT_TRUE(m_input);
        // 64 x 32 pixels of four halves make 8192 values, all 0.18, alpha included. One row is 64
        // x 8 = 512 bytes, the stride passed to replace.
        std::vector<Imath::half> gray(64 * 32 * 4, Imath::half(0.18f));
        ASSERT_TRUE(m_input->replace(gray.data(), 64 * 8));
        m_gamut = MirandelBridge::gamutLUTTexture(*m_device);
    }

    // The grade's curve tables as a buffer of the device.
    std::shared_ptr<platform::gpu::Buffer> tables(const std::string& grade)
    {
        // A text that gives no description and a grade without tables both get a buffer of one
        // float, so encodeSpatial is handed a buffer in either case.
        const auto description = LUTInfo(grade);
        if (!description || description->tableData.empty())
            return m_device->makeBuffer(sizeof(float));
        return m_device->makeBuffer(description->tableData.data(), description->tableData.size());
    }

    // Records the passes but does not commit them. The command buffer goes back through the
    // reference, so the caller decides when it runs and can read its status.
    std::optional<MirandelBridge::SpatialResult> encode(const std::string& grade,
                                                        std::shared_ptr<platform::gpu::CommandBuffer>& buffer)
    {
        // Held in the fixture so that the queue outlives this function; the caller commits the
        // buffer later.
        m_queue = m_device->makeCommandQueue();
        buffer = m_queue->makeCommandBuffer();
        const std::array<double, 6> place{0, 32, 1, -1, 64, 32};
        return MirandelBridge::encodeSpatial(m_device, *buffer, m_input, grade, tables(grade), m_gamut, 64, place);
    }

    std::shared_ptr<platform::gpu::Device> m_device;
    std::shared_ptr<platform::gpu::CommandQueue> m_queue;
    std::shared_ptr<platform::gpu::Texture> m_input;
    std::shared_ptr<platform::gpu::Texture> m_gamut;
};

} // namespace

TEST_P(MirandelBridgeGpu, TheGamutTextureIsMade) { EXPECT_TRUE(m_gamut); }

// Checks first what is known after encoding, the size of the result and the resume point, and then
// commits and reads the pixels.
TEST_P(MirandelBridgeGpu, ASpatialGradeRunsItsPassesAndNamesWhereTheDrawResumes)
{
    const std::string grade = text(spatialGrade());
    std::shared_ptr<platform::gpu::CommandBuffer> buffer;
    const auto result = encode(grade, buffer);
    ASSERT_TRUE(result);
    ASSERT_TRUE(result->texture);
    EXPECT_EQ(result->texture->width(), 64u);
    EXPECT_EQ(result->texture->height(), 32u);
    const auto description = MirandelBridge::lut(grade);
    // The && keeps an empty description from being dereferenced, here and in the lines that
    // follow.
    ASSERT_TRUE(description && description->mode == 4);
    EXPECT_GT(result->resume, 0u);
    // The resume point counts groups of four program values, hence the factor. It must lie past
    // the start and before the end, so that passes have taken over a part and the draw still has a
    // part left.
    EXPECT_LT(result->resume * 4, description->program.size());
    buffer->commit();
    // The texture holds no result until the work is done, so both the status and the pixels are
    // read after this wait.
    buffer->waitUntilCompleted();
    EXPECT_EQ(buffer->status(), platform::gpu::CommandBuffer::Status::completed) << buffer->error();

    // The sharpened flat gray stays flat and finite, past the first node's exposure.
    std::vector<float> pixels(64 * 32 * 4);
    // The result may be in halves or in floats, so there is an array for each. The strides follow
    // the pixel size: 64 x 8 bytes for halves, 64 x 16 for floats.
    std::vector<Imath::half> halves(64 * 32 * 4);
    const bool isHalf = result->texture->format() == PixelFormat::rgba16Float;
    ASSERT_TRUE(isHalf ? result->texture->getBytes(halves.data(), 64 * 8)
                       : result->texture->getBytes(pixels.data(), 64 * 16));
    // Widens halves to floats so that the checks below work on one array whatever the format.
    if (isHalf)
        for (size_t i = 0; i < halves.size(); ++i)
            pixels[i] = float(halves[i]);
    for (float value : pixels)
        ASSERT_TRUE(std::isfinite(value));
    // Compares the red value at column 32, row 16 (index 4 x 1056 = 4224) with the one in the
    // corner. A pass that treated the border differently from the middle would show up here.
    EXPECT_NEAR(pixels[4 * (16 * 64 + 32)], pixels[0], 1e-2);
}

// Covers a grade with no spatial part, a neutral one and a text that is no grade. Each must give
// an empty result, which tells the caller to draw without extra passes.
TEST_P(MirandelBridgeGpu, GradesWithoutSpatialPassesEncodeNothing)
{
    for (const std::string& grade : {text(programGrade()), text(neutralGrade()), std::string("nonsense")}) {
        std::shared_ptr<platform::gpu::CommandBuffer> buffer;
        EXPECT_FALSE(encode(grade, buffer)) << grade;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, MirandelBridgeGpu, testing_support::allBackends(), testing_support::backendName);
