// Each neighbourhood kernel of the spatial passes against the CPU spatial corrections, on both
// backends.

#include <array>
#include <optional>

#include <gtest/gtest.h>

#include "core/engine/GaussianBlur.hpp"
#include "core/engine/LocalContrast.hpp"
#include "core/engine/NoiseReduction.hpp"
#include "core/engine/Sharpen.hpp"
#include "core/model/MatteFinesse.hpp"
#include "tests/core/engine/SpatialKernelHarness.hpp"

namespace {

using namespace spatial_test;
using platform::gpu::ComputeCommandEncoder;
using platform::gpu::Texture;

// Runs the blur, sharpen, local contrast, denoise and key mix kernels one at a time on small
// synthetic pictures and compares what they write with a CPU result. A test uploads a picture,
// binds textures and a block of floats, runs the kernel and checks the download within a
// tolerance. The fixture's blur also feeds the sharpen and local contrast tests, so a failure
// there may come from the blur. The struct below reaches the kernel as raw bytes, so field order
// and sizes are part of the contract.
struct BlurShape {
    uint32_t radius;
    uint32_t direction;
};

// Wraps the CPU side's parameter array so that it can be handed to a pass by value. N has to equal
// the length of the array that shaderParameters returns, so a parameter added there stops this
// from compiling until the count is raised here too.
template<size_t N> struct Floats {
    std::array<float, N> p;
};

// float32 passes against the float32 CPU functions: only summation order and FMA differ.
constexpr float kTolerance = 1e-5f;
// A chain of passes through half-float textures.
constexpr float kHalfTolerance = 4e-3f;

class SpatialKernels : public OnEachBackend {
protected:
    // Gives the input and output format codes the same value, which holds because like() creates
    // outputs in the format of their input.
    Frame frame(const Texture& t) const
    {
        return {int(t.width()), int(t.height()), formatCode(t.format()), formatCode(t.format())};
    }

    std::shared_ptr<Texture> like(const Texture& t) { return h().texture(int(t.width()), int(t.height()), t.format()); }

    // Rows, then columns: the CPU blur.
    std::shared_ptr<Texture> blur(const std::shared_ptr<Texture>& in, const std::vector<float>& weights)
    {
        // The list starts at the centre weight and runs outwards, so its length is the radius plus
        // one: five weights give radius 4.
        auto buffer = h().device().makeBuffer(weights.data(), weights.size() * sizeof(float));
        std::shared_ptr<Texture> current = in;
        for (uint32_t direction = 0; direction < 2; ++direction) {
            // Each direction writes a new texture, because the columns pass reads the rows result
            // while it writes its own.
            auto out = like(*in);
            const BlurShape shape{uint32_t(weights.size() - 1), direction};
            // EXPECT and not ASSERT, since this function returns a value and a fatal assertion can
            // only return from a void one.
            EXPECT_EQ(h().run("mirandelBlur", int(in->width()), int(in->height()),
                              [&](ComputeCommandEncoder& e) {
                                  e.setTexture(current, 0);
                                  e.setTexture(out, 1);
                                  e.setBuffer(buffer, 0, 2);
                                  e.setValue(shape, 3);
                                  e.setValue(frame(*in), 4);
                              }),
                      "");
            // The columns pass now reads the rows result; after the second turn this is the
            // finished blur.
            current = out;
        }
        return current;
    }
};

TEST_P(SpatialKernels, BlurMatchesTheSeparableCpuBlur)
{
    const Picture picture = edgesAndNoise(37, 23, 0.2f);
    for (const double sigma : {0.1, 1.0, 2.5, 9.0}) {
        const std::vector<float> w = ColorEngine::gaussianWeights(sigma);
        EXPECT_TRUE(
            nearPictures(h().download(*blur(h().upload(picture), w)), ColorEngine::blur(picture, w), kTolerance))
            << "sigma " << sigma;
    }
}

TEST_P(SpatialKernels, BlurReadsAndWritesHalfFloats)
{
    const Picture picture = edgesAndNoise(20, 12, 0.2f);
    const std::vector<float> w = ColorEngine::gaussianWeights(1.5);
    // Upload and both outputs are rgba16Float, so rounding enters at the input and after each
    // direction, hence the wider tolerance.
    const Picture gpu = h().download(*blur(h().upload(picture, PixelFormat::rgba16Float), w));
    EXPECT_TRUE(nearPictures(gpu, ColorEngine::blur(picture, w), kHalfTolerance));
}

TEST_P(SpatialKernels, SharpenMatchesTheCpuSharpen)
{
    const Picture picture = edgesAndNoise(41, 29, 0.1f);
    SharpenSettings cored;
    cored.coringLevel = 0.01;
    cored.coringSoftness = 0.02;
    SharpenSettings coarse;
    coarse.amount = 1.5;
    coarse.large = 0.7;
    coarse.chroma = 0.3;
    coarse.size = 0.5;
    SharpenSettings onlyLevel;
    onlyLevel.coringLevel = 0.05;
    // Covers the defaults, coring with a softness, changed amounts and size, and a coring level
    // set on its own.
    for (const SharpenSettings& settings : {SharpenSettings{}, cored, coarse, onlyLevel}) {
        const auto source = h().upload(picture);
        std::array<std::shared_ptr<Texture>, 3> levels;
        const std::array<double, 3> sigmas = ColorEngine::sharpen::sigmas(settings, picture.width);
        // The three levels are blurred from the source itself, not from one another, as the
        // sharpen step takes independent sigmas.
        for (size_t i = 0; i < 3; ++i)
            levels[i] = blur(source, ColorEngine::gaussianWeights(sigmas[i]));
        auto out = like(*source);
        Floats<8> parameters{ColorEngine::sharpen::shaderParameters(settings)};
        // Slot 7 is a flag that the encoder sets to 1 on the last mark and 0 on earlier ones. The
        // kernel stands alone here, so it counts as last.
        parameters.p[7] = 1.0f;
        ASSERT_EQ(h().pass("mirandelSharpen", {source, levels[0], levels[1], levels[2], out}, parameters), "");
        EXPECT_TRUE(nearPictures(h().download(*out), ColorEngine::sharpen::apply(settings, picture), kTolerance))
            << "amount " << settings.amount << ", coring " << settings.coringLevel;
    }
}

TEST_P(SpatialKernels, LocalContrastMatchesTheCpuLocalContrast)
{
    const Picture picture = edgesAndNoise(33, 21, 0.05f);
    // The image width only sets the sigma and need not match the 33 texel picture. The same value
    // must go to the CPU function, or the two sides would blur by different amounts.
    constexpr int imageWidth = 480; // sigma 4
    // One setting at a time first, with both signs for the first two, then all three together with
    // log encoding.
    const std::vector<LocalContrastSettings> cases = {
        {60, 0, 0, false}, {-80, 0, 0, false}, {0, 45, 0, false},
        {0, -30, 0, true}, {0, 0, 70, false},  {35, -55, -40, true},
    };
    for (const LocalContrastSettings& settings : cases) {
        const auto source = h().upload(picture);
        const auto blurred = blur(source, ColorEngine::gaussianWeights(ColorEngine::localContrast::sigma(imageWidth)));
        auto out = like(*source);
        Floats<ColorEngine::localContrast::kShaderParameterCount> parameters{
            ColorEngine::localContrast::shaderParameters(settings)};
        // Slot 3 is the last-mark flag in this kernel's block.
        parameters.p[3] = 1.0f;
        ASSERT_EQ(h().pass("mirandelLocal", {source, blurred, out}, parameters), "");
        EXPECT_TRUE(
            nearPictures(h().download(*out), ColorEngine::localContrast::apply(settings, picture, imageWidth), 1e-4f))
            << "shadows " << settings.shadows << ", highlights " << settings.highlights << ", mid detail "
            << settings.midDetail << ", log " << settings.logEncoded;
    }
}

TEST_P(SpatialKernels, NoiseReductionMatchesTheCpuNoiseReduction)
{
    const Picture picture = edgesAndNoise(36, 22, 0.08f);
    constexpr int imageWidth = 960; // pixel radius 11
    const std::vector<NoiseSettings> cases = {
        NoiseSettings{},
        NoiseSettings{0, 10, 0, 1},
        NoiseSettings{2, 0, 45, 1},
        NoiseSettings{1, 35, 5, 0.4},
    };
    for (const NoiseSettings& settings : cases) {
        const auto picture0 = h().upload(picture);
        auto guide = like(*picture0);
        auto first = like(*picture0);
        auto second = like(*picture0);
        // One direction of the denoise. The guide is rebuilt from this pass's own input before the
        // denoise reads it, so the second call overwrites the guide of the first. The untouched
        // picture0 is bound both times, and the last two parameter flags are switched on together
        // for the second pass.
        auto pass = [&](const std::shared_ptr<Texture>& in, const std::shared_ptr<Texture>& out, bool vertical) {
            const Floats<10> p{ColorEngine::noiseReduction::shaderParameters(settings, imageWidth, vertical, vertical)};
            EXPECT_EQ(h().pass("mirandelDenoiseGuide", {in, guide}, p), "");
            EXPECT_EQ(h().pass("mirandelDenoise", {in, picture0, out, guide}, p), "");
        };
        // The order matters: the vertical pass filters the horizontal result, with the same source
        // still bound beside it.
        pass(picture0, first, false);
        pass(first, second, true);
        EXPECT_TRUE(nearPictures(h().download(*second),
                                 ColorEngine::noiseReduction::apply(settings, picture, imageWidth), 1e-4f))
            << "radius " << settings.radius << ", luma " << settings.luma << ", chroma " << settings.chroma
            << ", blend " << settings.blend;
    }
}

TEST_P(SpatialKernels, KeyMixBlendsByTheRefinedKey)
{
    const Picture source = edgesAndNoise(19, 13, 0.1f, 3);
    const Picture graded = edgesAndNoise(19, 13, 0.3f, 11);
    Picture matte(19, 13);
    // The ramp runs past both ends of the 0 to 1 range: x = 0 gives -0.1, x = 9 gives 0.5 and x =
    // 18 gives 1.1, so keys outside the range are covered as well.
    for (int y = 0; y < matte.height; ++y)
        for (int x = 0; x < matte.width; ++x)
            std::fill_n(matte.pixel(x, y), 4, float(x) / 18.0f * 1.2f - 0.1f);
    // The first value, the blur radius, is 0 throughout, because blurring the matte is a separate
    // pass and this kernel receives only the other four values.
    const std::vector<MatteFinesse> finesses = {
        MatteFinesse{},
        MatteFinesse{0, 20, 10, 15, 80},
        MatteFinesse{0, 0, 0, 60, 40},
        MatteFinesse{0, 100, 100, 0, 100},
    };
    for (const MatteFinesse& finesse : finesses) {
        const auto from = h().upload(source);
        const auto to = h().upload(graded);
        const auto key = h().upload(matte);
        auto out = like(*from);
        Floats<5> parameters{};
        const std::array<float, 4> f = finesse.shaderParameters();
        std::copy(f.begin(), f.end(), parameters.p.begin());
        // The four finesse values fill slots 0 to 3, and the last-mark flag follows them.
        parameters.p[4] = 1.0f;
        ASSERT_EQ(h().pass("mirandelKeyMix", {from, to, key, out}, parameters), "");
        // The bracket of the CPU engine: the bracket-start colour outside the key, the graded inside.
        Picture expected = graded;
        for (int y = 0; y < source.height; ++y)
            for (int x = 0; x < source.width; ++x) {
                const double level = finesse.level(double(matte.pixel(x, y)[0]));
                // Only three channels are mixed; the fourth keeps the graded picture's value from
                // the copy above. With source 0.2, graded 0.6 and level 0.25 the result is 0.2 +
                // 0.4 x 0.25 = 0.3.
                for (int c = 0; c < 3; ++c) {
                    const double a = source.pixel(x, y)[c];
                    expected.pixel(x, y)[c] = float(a + (double(graded.pixel(x, y)[c]) - a) * level);
                }
            }
        EXPECT_TRUE(nearPictures(h().download(*out), expected, kTolerance))
            << "black clip " << finesse.blackClip << ", white clip " << finesse.whiteClip;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, SpatialKernels, testing_support::allBackends(), testing_support::backendName);

} // namespace
