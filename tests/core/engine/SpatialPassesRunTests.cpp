// Whole grades through SpatialPasses::encode on both backends, against a CPU rendering of the same
// steps, and a tile against the whole picture.

#include <limits>

#include <gtest/gtest.h>

#include "core/engine/GPUProgram.hpp"
#include "core/engine/GPUProgramKernels.hpp"
#include "core/engine/GPUProgramTables.hpp"
#include "core/engine/GaussianBlur.hpp"
#include "core/engine/LocalContrast.hpp"
#include "core/engine/NoiseReduction.hpp"
#include "core/engine/PictureRows.hpp"
#include "core/engine/Prepared.hpp"
#include "core/engine/Sharpen.hpp"
#include "core/engine/SpatialPasses.hpp"
#include "core/engine/StepsOnPicture.hpp"
#include "tests/core/engine/SpatialKernelHarness.hpp"
#include "tests/support/GradeBuilders.hpp"

namespace {

using namespace spatial_test;
using ColorEngine::Prepared;
using platform::gpu::Texture;
using testing_support::patchPicture;

// Compiles grades into an op list with marks, runs the spatial passes on a real device and
// compares the picture with ColorEngine::runStepsOnPicture or with another GPU run. The fixture
// obtains the pipelines and gamut texture once per test, and its run method uploads the buffers,
// encodes the passes and can finish the remaining ops per pixel. A comparison with the CPU needs
// that last step, while runs compared with each other can stop after the passes. The picture
// helpers cut out and turn over tiles for the last test.
Picture crop(const Picture& p, int x0, int y0, int width, int height)
{
    Picture out(width, height);
    for (int y = 0; y < height; ++y)
        std::copy_n(p.pixel(x0, y0 + y), size_t(width) * 4, out.pixel(0, y));
    return out;
}

// Undoes itself when applied twice, so the same function prepares a bottom-up input and turns its
// result upright again.
Picture flipRows(const Picture& p)
{
    Picture out(p.width, p.height);
    for (int y = 0; y < p.height; ++y)
        std::copy_n(p.pixel(0, p.height - 1 - y), size_t(p.width) * 4, out.pixel(0, y));
    return out;
}

// Exposure stands before the noise reduction and the wheels after the sharpen, so per-pixel stages
// lie on both sides of the neighbourhood steps and the op list has to be split between passes.
Grade spatialGrade()
{
    using builders::stage;
    const Grade s = builders::spatialSettings(0.4);
    return builders::graded({builders::flow({Flow::qualifier, stage(CorrectionStage::exposure), Flow::noiseReduction,
                                             Flow::sharpen, stage(CorrectionStage::wheels), Flow::window},
                                            s)});
}

class SpatialPassesRun : public OnEachBackend {
protected:
    void SetUp() override
    {
        OnEachBackend::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before the harness is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_pipelines = SpatialPasses::pipelines(h().devicePointer());
        ASSERT_TRUE(m_pipelines);
        m_gamut = GPUProgram::gamutLUTTexture(h().device());
        ASSERT_TRUE(m_gamut);
    }

    struct Buffers {
        std::shared_ptr<platform::gpu::Buffer> program;
        std::shared_ptr<platform::gpu::Buffer> tables;
    };

    // The program is uploaded by its size as it stands, while the tables are floats and need their
    // count multiplied by the element size.
    Buffers buffers(const GPUProgram::CompiledWithMarks& compiled)
    {
        const std::vector<float> tables = GPUProgram::tables(compiled.slots);
        return {h().device().makeBuffer(compiled.program.data(), compiled.program.size()),
                h().device().makeBuffer(tables.data(), tables.size() * sizeof(float))};
    }

    // The passes, then (when `finish`) the rest of the op list per pixel from the resume position.
    Picture run(const GPUProgram::CompiledWithMarks& compiled, const Picture& input, int imageWidth,
                std::optional<SpatialPasses::Place> place, bool finish, PixelFormat format = PixelFormat::rgba32Float)
    {
        const Buffers b = buffers(compiled);
        const auto encoded = h().spatialPasses(*m_pipelines, input, format, b.program, compiled.marks, b.tables, m_gamut,
                                               imageWidth, place);
        // Nothing encoded yields a default Picture, as this function has no other way to report
        // failure.
        if (!encoded)
            return {};
        // Finishing is only done for rgba32Float; a half-float run returns the passes' texture
        // even when finish is set.
        if (!finish || format != PixelFormat::rgba32Float)
            return h().download(*encoded->texture);
        auto out = h().texture(input.width, input.height, PixelFormat::rgba32Float);
        // Starts the remaining ops at the position the passes reported. The origin is 0, 0 and the
        // full size is the input's, so finishing fits whole pictures only; the tile runs therefore
        // pass false.
        const GPUProgram::Place rest{input.width,     input.height,         0, 0, input.width, input.height,
                                     encoded->resume, int(m_gamut->width())};
        EXPECT_EQ(h().run("mirandelApply", input.width, input.height,
                          [&](platform::gpu::ComputeCommandEncoder& e) {
                              e.setTexture(encoded->texture, 0);
                              e.setTexture(out, 1);
                              e.setBuffer(b.tables, 0, 2);
                              e.setBuffer(b.program, 0, 3);
                              e.setTexture(m_gamut, 4);
                              e.setValue(rest, 5);
                          }),
                  "");
        return h().download(*out);
    }

    std::shared_ptr<const SpatialPasses::Pipelines> m_pipelines;
    std::shared_ptr<Texture> m_gamut;
};

TEST_P(SpatialPassesRun, MatteKernelGivesTheQualifierKey)
{
    const Picture picture = patchPicture(30, 20);
    const QualifierSettings qualifier = builders::orangeKey();
    const std::array<double, 12> values = qualifier.shaderParameters();
    std::array<float, 12> parameters{};
    // The CPU side supplies doubles, but the kernel's buffer holds twelve floats.
    std::transform(values.begin(), values.end(), parameters.begin(), [](double v) { return float(v); });
    const auto buffer = h().device().makeBuffer(parameters.data(), sizeof parameters);
    const auto source = h().upload(picture);
    const auto matte = h().texture(picture.width, picture.height, PixelFormat::rgba32Float);
    const Frame frame{picture.width, picture.height, 0, 0};
    ASSERT_EQ(h().run("mirandelMatte", picture.width, picture.height,
                      [&](platform::gpu::ComputeCommandEncoder& e) {
                          e.setTexture(source, 0);
                          e.setTexture(matte, 1);
                          e.setBuffer(buffer, 0, 2);
                          e.setValue(frame, 3);
                      }),
              "");
    Picture expected(picture.width, picture.height);
    double keyed = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const float* px = picture.pixel(x, y);
            const double k = qualifier.matte({px[0], px[1], px[2]});
            keyed += k;
            std::fill_n(expected.pixel(x, y), 4, float(k));
        }
    // The picture has 600 pixels. The two bounds rule out a key that is 0 everywhere or 1
    // everywhere, for which the comparison below would prove little.
    EXPECT_GT(keyed, 50.0) << "the patch is keyed";
    EXPECT_LT(keyed, 250.0) << "the background is not";
    EXPECT_TRUE(nearPictures(h().download(*matte), expected, 1e-4f));
}

TEST_P(SpatialPassesRun, AWholeGradeMatchesTheCpuRendering)
{
    const Picture picture = patchPicture(48, 32);
    struct Case {
        const char* name;
        Grade grade;
    };
    Grade sharpenOnly = builders::withExposure(-0.3);
    sharpenOnly.sharpen = SharpenSettings{};
    // The settings have to be put in place before their size can be changed through the optional.
    sharpenOnly.sharpen->size = 6;
    const std::vector<Case> cases = {
        {"exposure then sharpen",
         builders::graded({builders::flow({builders::stage(CorrectionStage::exposure), Flow::sharpen}, sharpenOnly)})},
        {"qualifier with finesse, noise, sharpen, local contrast and a window", spatialGrade()},
    };
    // Larger than the 48 texel picture on purpose of scale only: it sets the radii, and both
    // renderings must receive the same value.
    constexpr int imageWidth = 240;
    for (const Case& c : cases) {
        const Prepared prepared(c.grade);
        const auto compiled = GPUProgram::compileWithMarks(prepared);
        ASSERT_TRUE(compiled) << c.name;
        // Without marks there would be no spatial pass to compare.
        ASSERT_FALSE(compiled->marks.empty()) << c.name;
        const Picture gpu = run(*compiled, picture, imageWidth, std::nullopt, true);
        const Picture cpu = ColorEngine::runStepsOnPicture(prepared, picture, imageWidth);
        EXPECT_TRUE(nearPictures(gpu, cpu, 2e-4f)) << c.name;
    }
}

TEST_P(SpatialPassesRun, WhatReusedMemoryHeldDoesNotReachTheResult)
{
    // The passes' textures are not cleared: fill the memory they may be given with NaN first.
    constexpr int side = 256;
    const Picture picture = patchPicture(side, side);
    {
        // One buffer holds 256 x 256 x 4 floats, or 1 MiB, which is the data size of one
        // rgba32Float texture of this picture.
        const std::vector<float> nan(size_t(side) * side * 4, std::numeric_limits<float>::quiet_NaN());
        std::vector<std::shared_ptr<platform::gpu::Buffer>> released;
        // The twelve buffers are held together, so they occupy separate memory, and are released
        // at the end of the block before the passes allocate. A texel read before it is written
        // could then carry NaN into the result.
        for (int i = 0; i < 12; ++i)
            released.push_back(h().device().makeBuffer(nan.data(), nan.size() * sizeof(float),
                                                       platform::gpu::StorageMode::privateStorage));
    }
    const Prepared prepared(spatialGrade());
    const auto compiled = GPUProgram::compileWithMarks(prepared);
    ASSERT_TRUE(compiled);
    const Picture gpu = run(*compiled, picture, side, std::nullopt, true);
    EXPECT_TRUE(nearPictures(gpu, ColorEngine::runStepsOnPicture(prepared, picture, side), 2e-4f));
}

TEST_P(SpatialPassesRun, HalfFloatIntermediatesStayCloseToFloatOnes)
{
    const Picture picture = patchPicture(40, 24);
    const Prepared prepared(spatialGrade());
    const auto compiled = GPUProgram::compileWithMarks(prepared);
    ASSERT_TRUE(compiled);
    // Both runs stop after the passes, so the difference comes from the texture format and not
    // from the per-pixel ops that follow.
    const Picture full = run(*compiled, picture, 200, std::nullopt, false);
    const Picture half = run(*compiled, picture, 200, std::nullopt, false, PixelFormat::rgba16Float);
    // Half-float rounding (about 5e-4) of the input and of every intermediate, raised by the sharpening and by the
    // steep key at the patch's edge.
    EXPECT_TRUE(nearPictures(half, full, 1.5e-2f));
}

TEST_P(SpatialPassesRun, ATileMatchesTheWholePicture)
{
    constexpr int width = 128;
    constexpr int height = 80;
    const Picture picture = patchPicture(width, height);
    const Prepared prepared(spatialGrade());
    const auto compiled = GPUProgram::compileWithMarks(prepared);
    ASSERT_TRUE(compiled);
    const Picture whole = run(*compiled, picture, width, std::nullopt, false);

    // The tile [48, 80) x [30, 50), grown by the margin on each side.
    const int margin = SpatialPasses::margin(compiled->marks, width);
    // A margin near zero would let the tile match without testing the neighbourhood reads.
    ASSERT_GT(margin, 10);
    // With a margin of 20 the tile starts at x = 28, y = 10 and measures 72 x 60.
    const int x0 = 48 - margin;
    const int y0 = 30 - margin;
    const int w = 32 + 2 * margin;
    const int th = 20 + 2 * margin;
    // The grown tile must lie inside the picture. Vertically 30 - margin >= 0 and 50 + margin <=
    // 80 both limit the margin to 30; horizontally the limit is 48. A larger blur in the grade
    // would trip these checks.
    ASSERT_GE(x0, 0);
    ASSERT_GE(y0, 0);
    ASSERT_LE(x0 + w, width);
    ASSERT_LE(y0 + th, height);
    const Picture expected = crop(whole, 48, 30, 32, 20);
    const Picture tile = crop(picture, x0, y0, w, th);

    // The image width stays that of the whole picture, as radii taken from the tile's width would
    // be smaller. The place gives the tile's origin, a step of one picture pixel per texel and the
    // full picture size.
    const Picture upright =
        run(*compiled, tile, width, SpatialPasses::Place{float(x0), float(y0), 1, 1, width, height}, false);
    // Only the inner 32 x 20 texels are compared, because those in the margin lack some of their
    // neighbours.
    EXPECT_TRUE(nearPictures(crop(upright, margin, margin, 32, 20), expected, 1e-5f)) << "rows from the top";

    // Rows from the bottom: texture row 0 is the tile's last picture row.
    const Picture flipped = run(*compiled, flipRows(tile), width,
                                SpatialPasses::Place{float(x0), float(y0 + th), 1, -1, width, height}, false);
    // The result comes back bottom row first and is turned over before the crop. With a margin of
    // 20 the origin was y = 70 with step -1, so texture row 0 covered picture row 69.
    EXPECT_TRUE(nearPictures(crop(flipRows(flipped), margin, margin, 32, 20), expected, 1e-5f))
        << "rows from the bottom";
}

INSTANTIATE_TEST_SUITE_P(Backends, SpatialPassesRun, testing_support::allBackends(), testing_support::backendName);

} // namespace
