// The CPU device's fused sharpen (the three blurs and the sharpen pass in one dispatch) gives what
// the separate passes give, in both texture formats, for each instruction set that has it: the
// same sums in the same order, but where the separate passes take the kernel text's per-pixel
// form (small pictures, the ends of rows), whose products and sums the compiler may fuse
// differently, a float may differ in its last bits and a half float by one step.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "core/engine/GPUProgram.hpp"
#include "core/engine/GPUProgramTables.hpp"
#include "core/engine/Prepared.hpp"
#include "core/engine/SpatialPasses.hpp"
#include "core/engine/VectorInterpreter.hpp"
#include "tests/core/engine/SpatialKernelHarness.hpp"
#include "tests/support/GradeBuilders.hpp"

#include "QuorinProCpuKernels.hpp"

namespace {

using namespace spatial_test;
using GPUProgram::vectorised::Variant;

// A grade whose sharpen lies inside a qualifier's bracket, between a noise reduction and local
// contrast: the fused pass reads a segment's result and feeds the next segment.
Grade bracketedGrade()
{
    using builders::stage;
    return builders::graded({builders::flow({Flow::qualifier, stage(CorrectionStage::exposure), Flow::noiseReduction,
                                             Flow::sharpen, stage(CorrectionStage::wheels)},
                                            builders::spatialSettings(0.3))});
}

// The distance of two floats of one sign in steps of the float format (one step of a half float
// is 2^13 of them); the largest int for floats of different signs.
int64_t floatSteps(float a, float b)
{
    int32_t x = 0;
    int32_t y = 0;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    if ((x < 0) != (y < 0))
        return std::numeric_limits<int64_t>::max();
    return std::abs(int64_t(x) - int64_t(y));
}

// The pixel index of the first float where a and b lie more than `steps` float steps apart and
// more than 1e-7 apart (so that values about zero compare by size); -1 for none.
long firstDifference(const Picture& a, const Picture& b, int64_t steps)
{
    if (a.rgba.size() != b.rgba.size())
        return 0;
    for (size_t i = 0; i < a.rgba.size(); ++i)
        if (std::fabs(a.rgba[i] - b.rgba[i]) > 1e-7f && floatSteps(a.rgba[i], b.rgba[i]) > steps)
            return long(i / 4);
    return -1;
}

class SpatialFusedPasses : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        const std::vector<Variant> variants = GPUProgram::vectorised::supportedVariants();
        if (size_t(GetParam()) >= variants.size())
            GTEST_SKIP() << "this processor runs no such variant";
        m_entries = GPUProgram::vectorised::withVariant(QuorinProCpuKernels(), variants[size_t(GetParam())]);
        m_set = {QuorinProCpuKernels().name, m_entries.data(), m_entries.size()};
        m_harness.emplace(platform::gpu::cpuDevice(), platform::gpu::KernelSource{"QuorinPro.cl", "", &m_set});
        ASSERT_TRUE(m_harness->ready());
        m_fused = SpatialPasses::Pipelines::make(m_harness->devicePointer(), *m_harness->library());
        ASSERT_TRUE(m_fused);
        ASSERT_TRUE(m_fused->fusedSharpen) << "the variant's own kernel";
        auto separate = std::make_shared<SpatialPasses::Pipelines>(*m_fused);
        separate->fusedSharpen = nullptr;
        m_separate = separate;
        m_gamut = GPUProgram::gamutLUTTexture(m_harness->device());
    }

    // The spatial passes' last texture for `grade` on `picture`.
    Picture passes(const SpatialPasses::Pipelines& pipelines, const Grade& grade, const Picture& picture,
                   int imageWidth, PixelFormat format)
    {
        Harness& h = *m_harness;
        const ColorEngine::Prepared prepared(grade);
        const auto compiled = GPUProgram::compileWithMarks(prepared);
        EXPECT_TRUE(compiled);
        if (!compiled)
            return {};
        const std::vector<float> tables = GPUProgram::tables(compiled->slots);
        const auto program = h.device().makeBuffer(compiled->program.data(), compiled->program.size());
        const auto tableBuffer = h.device().makeBuffer(tables.data(), tables.size() * sizeof(float));
        const auto encoded =
            h.spatialPasses(pipelines, picture, format, program, compiled->marks, tableBuffer, m_gamut, imageWidth);
        return encoded ? h.download(*encoded->texture) : Picture{};
    }

    std::vector<platform::gpu::cpu::KernelEntry> m_entries;
    platform::gpu::cpu::KernelSet m_set{};
    std::optional<Harness> m_harness;
    std::shared_ptr<const SpatialPasses::Pipelines> m_fused;
    std::shared_ptr<const SpatialPasses::Pipelines> m_separate;
    std::shared_ptr<platform::gpu::Texture> m_gamut;
};

TEST_P(SpatialFusedPasses, SharpenGivesWhatTheSeparatePassesGive)
{
    struct Case {
        const char* name;
        int width;
        int height;
        int imageWidth;
    };
    const Case cases[] = {
        // Radii of 12 to 48 pixels: wider than a stripe, taller than the picture's rows.
        {"radii beyond the picture", 300, 70, 1920},
        // Fewer rows than the device cuts into row tasks: it hands out spans of pixels instead.
        {"few rows", 48, 20, 240},
        // Stripes whose taps lie within the row, read straight from a float texture.
        {"wide picture", 1000, 90, 1000},
        // Many steps down each stripe, the window of rows sliding past both edges.
        {"tall picture", 70, 300, 1920},
        // A width of no whole block of pixels.
        {"narrow picture", 5, 80, 480},
    };
    const Grade grade = bracketedGrade();
    for (const PixelFormat format : {PixelFormat::rgba32Float, PixelFormat::rgba16Float})
        for (const Case& c : cases) {
            const Picture picture = testing_support::patchPicture(c.width, c.height);
            const Picture fused = passes(*m_fused, grade, picture, c.imageWidth, format);
            const Picture separate = passes(*m_separate, grade, picture, c.imageWidth, format);
            ASSERT_EQ(fused.rgba.size(), size_t(c.width) * size_t(c.height) * 4) << c.name;
            const bool half = format == PixelFormat::rgba16Float;
            // One step of a half. For floats an eighth of that: where the separate passes take the
            // per-pixel form, each compiler fuses its products differently (gcc stays within 64
            // steps, clang reaches about 400), and the passes after the sharpen grow it.
            EXPECT_EQ(firstDifference(fused, separate, half ? 1 << 13 : 1 << 10), -1)
                << c.name << (half ? ", half floats" : ", floats");
        }
}

// The baseline build has no fused kernel; the variants of x86-64-v3 and -v4 have.
INSTANTIATE_TEST_SUITE_P(Variants, SpatialFusedPasses, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return std::string(p.param == 1 ? "v3" : "v4");
                         });

} // namespace
