// The CPU device's block interpreter of each instruction set against the kernel text's own C++
// build, one pixel per work item: random op lists of every opcode over colours that include NaN,
// infinities, negatives and values far above 1.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/engine/GPUProgram.hpp"
#include "core/engine/GPUProgramTables.hpp"
#include "core/engine/LocalContrast.hpp"
#include "core/engine/VectorInterpreter.hpp"
#include "core/model/WindowSettings.hpp"
#include "tests/core/engine/InterpreterRunner.hpp"
#include "tests/core/engine/SpatialKernelHarness.hpp"

#include "QuorinProCpuKernels.hpp"

namespace {

using GPUProgram::Op;
using GPUProgram::vectorised::Variant;
using spatial_test::formatCode;
using spatial_test::Harness;
using spatial_test::Picture;
using spatial_test::PixelFormat;

float op(Op o) { return float(GPUProgram::rawValue(o)); }

constexpr int kWidth = 37; // not a multiple of any block: the last block of a row is partial
constexpr int kHeight = 3;
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class OpListMaker {
public:
    explicit OpListMaker(unsigned seed) : m_random(seed) { }

    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(m_random); }
    int integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_random); }

    // A colour component: mostly ordinary, sometimes one of the values that break formulas.
    float component()
    {
        static const float special[] = {kNaN, kInf, -kInf, 0.0f, -0.0f, 1.0f, 1e4f, -1e4f, 1e-30f, 0.018f, 0.0031308f};
        const int pick = integer(0, 9);
        if (pick == 0)
            return special[integer(0, int(std::size(special)) - 1)];
        if (pick == 1)
            return uniform(-4.0f, 64.0f);
        return uniform(-0.1f, 1.2f);
    }

    // A picture of such components within what half floats hold (65504), for the passes that run
    // on either format.
    Picture picture(int width, int height)
    {
        Picture p(width, height);
        for (float& v : p.rgba)
            v = std::isfinite(v = component()) ? std::clamp(v, -6e4f, 6e4f) : v;
        return p;
    }

    std::vector<float> pixels()
    {
        std::vector<float> p(size_t(kWidth) * kHeight * 4);
        for (float& v : p)
            v = component();
        return p;
    }

    // Appends a curve op of `knots` knots with random operands.
    void appendCurve(std::vector<float>& list, int knots)
    {
        list.push_back(op(Op::curve));
        curve(list, knots);
    }

    // Appends one op of the given kind with random operands.
    void append(std::vector<float>& list, Op kind)
    {
        list.push_back(op(kind));
        switch (kind) {
        case Op::gain: add(list, {uniform(-2.0f, 4.0f)}); break;
        case Op::matrix: addRandom(list, 9, -1.5f, 1.5f); break;
        case Op::wheels:
            addRandom(list, 12, -1.0f, 1.0f);
            add(list, {0.2126f, 0.7152f, 0.0722f});
            break;
        case Op::encode: break;
        case Op::decode:
            // Sometimes followed by an encode, which the interpreter skips with it.
            if (integer(0, 2) == 0)
                list.push_back(op(Op::encode));
            break;
        case Op::curve: curve(list); break;
        case Op::contrast: add(list, {uniform(0.5f, 2.0f), uniform(0.1f, 0.9f)}); break;
        case Op::saturation: add(list, {uniform(0.0f, 2.0f), 0.2126f, 0.7152f, 0.0722f}); break;
        case Op::transform:
            add(list, {0.0f, float(integer(0, 27)), 0.0f, float(integer(0, 3))});
            gamutMatrix(list);
            list.push_back(float(integer(0, 27)));
            break;
        case Op::toneCurve: {
            const int n = integer(2, 65);
            list.push_back(float(n));
            float v = uniform(-0.1f, 0.1f);
            for (int i = 0; i < n; ++i)
                list.push_back(v += uniform(0.0f, 0.1f));
            break;
        }
        case Op::gamutLUT: list.push_back(float(integer(0, 1))); break;
        case Op::primaries: primaries(list); break;
        case Op::cubeLUT: {
            const int size = integer(2, 5);
            add(list,
                {float(integer(0, 1) ? size : -size), uniform(0.0f, 1.0f), uniform(-0.2f, 0.1f), uniform(-0.2f, 0.1f),
                 uniform(-0.2f, 0.1f), uniform(0.9f, 1.5f), uniform(0.9f, 1.5f), uniform(0.9f, 1.5f)});
            addRandom(list, 3 * size * size * size, -0.1f, 1.1f);
            break;
        }
        case Op::hueCurves: {
            const int n = integer(2, 17);
            add(list, {float(integer(0, 15)), float(n)});
            addRandom(list, 4 * n, 0.0f, 2.0f);
            break;
        }
        case Op::keyBegin:
            add(list,
                {float(integer(0, 15)), uniform(0, 100), uniform(5, 100), uniform(0, 20), uniform(0, 50),
                 uniform(50, 100), uniform(0, 10), uniform(0, 10), uniform(0, 50), uniform(50, 100), uniform(0, 10),
                 uniform(0, 10)});
            break;
        case Op::curveLuma: list.push_back(float(integer(0, 1))); break;
        case Op::windowBegin: {
            PowerWindow window(integer(0, 1) ? WindowKind::circle : WindowKind::linear);
            window.pan = uniform(20, 80);
            window.size = uniform(20, 80);
            const std::vector<double> p = WindowSettings{{window}, std::nullopt}.shaderParameters();
            list.push_back(float(p.size()));
            for (double v : p)
                list.push_back(float(v));
            break;
        }
        default: break; // keyEnd, windowEnd: no operands
        }
    }

    std::vector<float> randomList(int ops, std::initializer_list<Op> kinds)
    {
        std::vector<float> list;
        for (int i = 0; i < ops; ++i)
            append(list, *(kinds.begin() + integer(0, int(kinds.size()) - 1)));
        list.push_back(op(Op::end));
        return list;
    }

    std::vector<float> randomList(int ops)
    {
        static const Op kinds[] = {Op::gain,     Op::matrix,    Op::wheels,      Op::encode,    Op::decode,
                                   Op::curve,    Op::contrast,  Op::saturation,  Op::transform, Op::toneCurve,
                                   Op::gamutLUT, Op::primaries, Op::cubeLUT,     Op::hueCurves, Op::keyBegin,
                                   Op::keyEnd,   Op::curveLuma, Op::windowBegin, Op::windowEnd};
        std::vector<float> list;
        for (int i = 0; i < ops; ++i)
            append(list, kinds[integer(0, int(std::size(kinds)) - 1)]);
        list.push_back(op(Op::end));
        return list;
    }

private:
    static void add(std::vector<float>& list, std::initializer_list<float> values)
    {
        list.insert(list.end(), values.begin(), values.end());
    }
    void addRandom(std::vector<float>& list, int count, float lo, float hi)
    {
        for (int i = 0; i < count; ++i)
            list.push_back(uniform(lo, hi));
    }

    // A matrix between gamuts: each row sums to 1 around a strong diagonal. Steep curves after
    // a matrix that cancels large decoded values (random signs) would measure float32
    // conditioning rather than the two builds.
    void gamutMatrix(std::vector<float>& list)
    {
        float m[9];
        for (int row = 0; row < 3; ++row) {
            const float a = uniform(-0.15f, 0.3f);
            const float b = uniform(-0.15f, 0.3f);
            // Column-major: row `row` reads m[row], m[3 + row], m[6 + row].
            m[3 * row + row] = 1.0f - a - b;
            m[3 * ((row + 1) % 3) + row] = a;
            m[3 * ((row + 2) % 3) + row] = b;
        }
        list.insert(list.end(), m, m + 9);
    }

    void curve(std::vector<float>& list) { curve(list, integer(2, 8)); }

    // A curve of n knots.
    void curve(std::vector<float>& list, int n)
    {
        const int form = integer(1, 2);
        add(list, {float(integer(0, 3)), float(n), float(form)});
        float x = uniform(-0.2f, 0.2f);
        for (int i = 0; i < n; ++i) {
            list.push_back(x);
            // Evenly spaced for the Hermite form.
            x += form == 2 ? 1.0f / float(n) : uniform(0.05f, 0.4f);
        }
        addRandom(list, n, -0.2f, 1.2f);
        addRandom(list, n + 2, -1.0f, 3.0f);
    }

    void primaries(std::vector<float>& list)
    {
        const int mode = integer(0, 3);
        const int n = integer(2, 16);
        addRandom(list, 3, -0.05f, 0.05f); // lift
        addRandom(list, 3, 0.8f, 1.2f);    // inverse gain
        for (int k = 0; k < 3; ++k)        // power, sometimes 1
            list.push_back(integer(0, 1) ? 1.0f : uniform(0.7f, 1.4f));
        addRandom(list, 3, -0.05f, 0.05f); // offset
        add(list, {uniform(-0.05f, 0.05f), uniform(0.8f, 1.2f), integer(0, 1) ? 1.0f : uniform(0.7f, 1.4f)});
        add(list, {uniform(0.2f, 0.6f), float(mode), uniform(0.7f, 1.5f)});
        for (int k = 0; k < 9; ++k) // colour wheels, often all zero
            list.push_back(mode == 1 ? 0.0f : uniform(-0.2f, 0.2f));
        add(list, {uniform(0.0f, 0.3f), uniform(0.6f, 0.9f), integer(0, 1) ? 1.0f : uniform(0.0f, 2.0f), float(n)});
        for (int t = 0; t < 2; ++t) {
            float v = 0.0f;
            for (int i = 0; i < n; ++i)
                list.push_back(v += uniform(0.0f, 2.0f / float(n)));
        }
    }

    std::mt19937 m_random;
};

// Equal within float rounding of the two builds: NaN where the other is NaN, the same infinity, and
// finite values within `tolerance` relative to the largest finite component of the pixel in and out
// (at least 1e-3). The builds differ in the last bits of the maths functions and in FMA
// contraction, and a value can hang on a difference of large terms inside one op (a steep log
// decode of a colour above 1, then a matrix): one in a hundred components may be off by up to 5 %
// of that scale. A wrong formula or a lane mixed up is off everywhere it applies.
std::string compare(const std::vector<float>& input, const std::vector<float>& expected,
                    const std::vector<float>& actual, float tolerance)
{
    size_t finite = 0;
    size_t loose = 0;
    std::ostringstream problem;
    problem.precision(9);
    for (size_t i = 0; i + 3 < expected.size(); i += 4) {
        float scale = 1e-3f;
        for (size_t c = 0; c < 3; ++c)
            for (const float v : {input[i + c], expected[i + c]})
                if (std::isfinite(v))
                    scale = std::max(scale, std::fabs(v));
        for (size_t c = 0; c < 4; ++c) {
            const float e = expected[i + c];
            const float a = actual[i + c];
            const float error = std::fabs(e - a);
            const bool classOk = std::isnan(e) ? std::isnan(a) : (std::isinf(e) ? e == a : std::isfinite(a));
            if (!classOk || error > 0.05f * scale) {
                problem << "pixel " << i / 4 << " channel " << c << ": " << a << " instead of " << e << " (input "
                        << input[i] << ", " << input[i + 1] << ", " << input[i + 2] << ")";
                return problem.str();
            }
            if (std::isfinite(e)) {
                ++finite;
                loose += error > tolerance * scale;
            }
        }
    }
    if (loose * 100 > finite)
        problem << loose << " of " << finite << " components beyond the tolerance";
    return problem.str();
}

// One op: the tolerance of a pixel function in shared/KERNELS.md, doubled for the input's scale.
constexpr float kOpTolerance = 2e-5f;
// A chain of up to six ops, powers and exponentials among them, compounds the rounding.
constexpr float kChainTolerance = 5e-4f;

std::string describe(const std::vector<float>& list)
{
    std::ostringstream text;
    text.precision(9);
    for (float v : list)
        text << v << ' ';
    return text.str();
}

using Frame = kernel::SpatialFrame;

// `kernel` from a texture of `picture` (argument 0) into a new one (argument 1), `bind` setting
// the rest; the new texture's values.
template<class Bind>
std::vector<float> throughKernel(Harness& h, const char* kernel, const Picture& picture, PixelFormat format,
                                 const Bind& bind)
{
    const auto in = h.upload(picture, format);
    const auto out = h.texture(picture.width, picture.height, format);
    const Frame frame{picture.width, picture.height, formatCode(format), formatCode(format)};
    EXPECT_EQ(h.run(kernel, picture.width, picture.height,
                    [&](platform::gpu::ComputeCommandEncoder& e) {
                        e.setTexture(in, 0);
                        e.setTexture(out, 1);
                        bind(e, frame);
                    }),
              "");
    return h.download(*out).rgba;
}

// `picture` blurred by "mirandelBlur" with `weights` (the centre's, then one per step out).
std::vector<float> blurThroughKernel(Harness& h, const Picture& picture, PixelFormat format,
                                     const std::vector<float>& weights, const kernel::SpatialBlurShape& shape)
{
    const auto w = h.device().makeBuffer(weights.data(), weights.size() * sizeof(float));
    return throughKernel(h, "mirandelBlur", picture, format,
                         [&](platform::gpu::ComputeCommandEncoder& e, const Frame& frame) {
                             e.setBuffer(w, 0, 2);
                             e.setValue(shape, 3);
                             e.setValue(frame, 4);
                         });
}

class VectorInterpreter : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        const std::vector<Variant> variants = GPUProgram::vectorised::supportedVariants();
        if (size_t(GetParam()) >= variants.size())
            GTEST_SKIP() << "this processor runs no such variant";
        m_variant = variants[size_t(GetParam())];
        m_entries = GPUProgram::vectorised::withVariant(QuorinProCpuKernels(), m_variant);
        m_set = {QuorinProCpuKernels().name, m_entries.data(), m_entries.size()};
        m_blocks = std::make_unique<InterpreterRunner>(platform::gpu::cpuDevice(), source(&m_set));
        m_pixels = std::make_unique<InterpreterRunner>(platform::gpu::cpuDevice(), source(&QuorinProCpuKernels()));
        ASSERT_TRUE(m_blocks->ready()) << m_blocks->error();
        ASSERT_TRUE(m_pixels->ready()) << m_pixels->error();
        m_gamut = GPUProgram::gamutLUTTexture(m_blocks->device());
    }

    static platform::gpu::KernelSource source(const platform::gpu::cpu::KernelSet* set)
    {
        return {"QuorinPro.cl", "", set};
    }

    // Empty when both builds give the same pixels.
    std::string difference(const std::vector<float>& list, const std::vector<float>& pixels, float tolerance)
    {
        const auto program = m_blocks->upload(list, {0}, m_gamut);
        const std::vector<float> expected = m_pixels->run(program, pixels, kWidth, kHeight);
        const std::vector<float> actual = m_blocks->run(program, pixels, kWidth, kHeight);
        return compare(pixels, expected, actual, tolerance);
    }

    Variant m_variant{};
    std::vector<platform::gpu::cpu::KernelEntry> m_entries;
    platform::gpu::cpu::KernelSet m_set{};
    std::unique_ptr<InterpreterRunner> m_blocks;
    std::unique_ptr<InterpreterRunner> m_pixels;
    std::shared_ptr<platform::gpu::Texture> m_gamut;
};

TEST_P(VectorInterpreter, EveryOpcodeAloneMatchesTheKernelText)
{
    OpListMaker maker(unsigned(1000 + GetParam()));
    const Op kinds[] = {Op::gain,     Op::matrix,     Op::wheels,    Op::encode,    Op::decode,     Op::curve,
                        Op::contrast, Op::saturation, Op::transform, Op::toneCurve, Op::gamutLUT,   Op::primaries,
                        Op::cubeLUT,  Op::hueCurves,  Op::keyBegin,  Op::curveLuma, Op::windowBegin};
    for (const Op kind : kinds)
        for (int round = 0; round < 40; ++round) {
            std::vector<float> list;
            maker.append(list, kind);
            list.push_back(op(Op::end));
            const std::string problem = difference(list, maker.pixels(), kOpTolerance);
            ASSERT_EQ(problem, "") << m_variant.name << ", op list " << describe(list);
        }
}

// Curves of few knots and of many: the interpreter finds a lane's segment by other means for each.
TEST_P(VectorInterpreter, CurvesOfEveryKnotCountMatchTheKernelText)
{
    OpListMaker maker(unsigned(1500 + GetParam()));
    for (int knots = 2; knots <= 40; ++knots)
        for (int round = 0; round < 6; ++round) {
            std::vector<float> list;
            maker.appendCurve(list, knots);
            list.push_back(op(Op::end));
            const std::string problem = difference(list, maker.pixels(), kOpTolerance);
            ASSERT_EQ(problem, "") << m_variant.name << ", op list " << describe(list);
        }
}

TEST_P(VectorInterpreter, EveryTransferCodeBothWaysMatchesTheKernelText)
{
    OpListMaker maker(unsigned(2000 + GetParam()));
    for (int in = 0; in <= 27; ++in)
        for (int out = 0; out <= 27; ++out) {
            std::vector<float> list{
                op(Op::transform), 0,          float(out), 0, float((in + out) % 4), 1, 0, 0, 0, 1, 0, 0, 0, 1,
                float(in),         op(Op::end)};
            const std::string problem = difference(list, maker.pixels(), kOpTolerance);
            ASSERT_EQ(problem, "") << m_variant.name << ", from code " << in << " to " << out;
        }
}

// Components over the whole float range: both signs of zero, denormals, the ends of the normal
// range, infinities and NaN, values on and beside each curve's break, a sweep by factors of 1.06
// from 1e-38 to 3e38 of both signs and a fine one over [-0.1, 1.5].
std::vector<float> wholeRange()
{
    std::vector<float> v{kNaN,
                         kInf,
                         -kInf,
                         0.0f,
                         -0.0f,
                         1e-45f,
                         -1e-45f,
                         1e-40f,
                         -1e-40f,
                         std::numeric_limits<float>::min(),
                         std::numeric_limits<float>::max(),
                         -std::numeric_limits<float>::max()};
    for (const float at : {0.018f, 0.0031308f, 0.00262409f, 0.02740668f, 0.16736099f, 1.0f})
        for (const float x : {at, std::nextafter(at, 0.0f), std::nextafter(at, 2.0f)})
            v.insert(v.end(), {x, -x});
    for (float x = 1e-38f; x < 3e38f; x *= 1.06f)
        v.insert(v.end(), {x, -x});
    for (int i = 0; i <= 16000; ++i)
        v.push_back(-0.1f + 1.6f * float(i) / 16000.0f);
    return v;
}

// The log and video curves, alone and in the ops that use them, over every kind of component.
TEST_P(VectorInterpreter, TransferCurvesOverTheWholeRangeMatchTheKernelText)
{
    const std::vector<float> values = wholeRange();
    const int width = int(values.size() + 2) / 3;
    // Each value in each channel: three pictures, the values shifted a channel each.
    auto identity = [](int outCode, int flags, int inCode) {
        return std::vector<float>{
            op(Op::transform), 0,          float(outCode), 0, float(flags), 1, 0, 0, 0, 1, 0, 0, 0, 1,
            float(inCode),     op(Op::end)};
    };
    std::vector<float> toneCurve{op(Op::toneCurve), 33};
    for (int i = 0; i < 33; ++i)
        toneCurve.push_back(std::pow(float(i) / 32.0f, 1.7f));
    toneCurve.push_back(op(Op::end));
    const std::vector<std::vector<float>> lists{identity(5, 0, 8),
                                                identity(5, 0, 4),
                                                identity(4, 0, 5),
                                                identity(0, 2, 5),
                                                identity(4, 1, 8),
                                                identity(0, 3, 4),
                                                {op(Op::encode), op(Op::end)},
                                                {op(Op::decode), op(Op::end)},
                                                toneCurve};
    for (int shift = 0; shift < 3; ++shift) {
        std::vector<float> pixels(size_t(width) * 4, 1.0f);
        for (size_t i = 0; i < values.size(); ++i)
            pixels[(i / 3) * 4 + (i + size_t(shift)) % 3] = values[i];
        for (const std::vector<float>& list : lists) {
            const auto program = m_blocks->upload(list, {0}, m_gamut);
            const std::vector<float> expected = m_pixels->run(program, pixels, width, 1);
            const std::vector<float> actual = m_blocks->run(program, pixels, width, 1);
            ASSERT_EQ(compare(pixels, expected, actual, kOpTolerance), "")
                << m_variant.name << ", op list " << describe(list);
        }
    }
}

TEST_P(VectorInterpreter, RandomOpListsMatchTheKernelText)
{
    OpListMaker maker(unsigned(3000 + GetParam()));
    for (int round = 0; round < 300; ++round) {
        const std::vector<float> list = maker.randomList(maker.integer(1, 6));
        const std::string problem = difference(list, maker.pixels(), kChainTolerance);
        ASSERT_EQ(problem, "") << m_variant.name << ", op list " << describe(list);
    }
}

// Rows of every width up to a few batches of blocks: whole and partial blocks at every place of a
// batch, each with its own place in the picture (windows) and its own key.
TEST_P(VectorInterpreter, RowsOfEveryWidthMatchTheKernelText)
{
    OpListMaker maker(unsigned(3500 + GetParam()));
    for (int width = 1; width <= 70; ++width) {
        const std::vector<float> list =
            maker.randomList(maker.integer(2, 5),
                             {Op::gain, Op::transform, Op::primaries, Op::keyBegin, Op::keyEnd, Op::windowBegin,
                              Op::windowEnd, Op::curveLuma, Op::toneCurve});
        std::vector<float> pixels(size_t(width) * 2 * 4);
        for (float& v : pixels)
            v = maker.component();
        const auto program = m_blocks->upload(list, {0}, m_gamut);
        const std::vector<float> expected = m_pixels->run(program, pixels, width, 2);
        const std::vector<float> actual = m_blocks->run(program, pixels, width, 2);
        ASSERT_EQ(compare(pixels, expected, actual, kChainTolerance), "")
            << m_variant.name << ", " << width << " pixels a row, op list " << describe(list);
    }
}

// For compare: a pass may read any pixel of its pictures, so the largest finite value of them is
// the scale of every pixel.
std::vector<float> neighbourhoodScale(std::initializer_list<const Picture*> pictures)
{
    float largest = 0.0f;
    for (const Picture* p : pictures)
        for (const float v : p->rgba)
            if (std::isfinite(v))
                largest = std::max(largest, std::fabs(v));
    return std::vector<float>((*pictures.begin())->rgba.size(), largest);
}

// The blur of every shape: rows and columns, radii up to past the picture, both texture formats,
// pictures narrower than a block and wider, of few rows and many, with the colours of the op-list
// tests.
TEST_P(VectorInterpreter, BlurMatchesTheKernelText)
{
    OpListMaker maker(unsigned(4000 + GetParam()));
    Harness blocks(platform::gpu::cpuDevice(), source(&m_set));
    Harness pixels(platform::gpu::cpuDevice(), source(&QuorinProCpuKernels()));
    ASSERT_TRUE(blocks.ready() && pixels.ready());
    for (const int width : {3, 21, 64})
        for (const int height : {2, 70}) // fewer than 64 rows run as spans of work items, more by rows
            for (const int radius : {0, 1, 4, 9, 30})
                for (const unsigned direction : {0u, 1u})
                    for (const PixelFormat format : {PixelFormat::rgba32Float, PixelFormat::rgba16Float}) {
                        const Picture picture = maker.picture(width, height);
                        std::vector<float> weights(size_t(radius) + 1);
                        for (float& w : weights)
                            w = maker.uniform(0.0f, 0.3f);
                        const kernel::SpatialBlurShape shape{unsigned(radius), direction};
                        const std::vector<float> expected = blurThroughKernel(pixels, picture, format, weights, shape);
                        const std::vector<float> actual = blurThroughKernel(blocks, picture, format, weights, shape);
                        const std::string problem =
                            compare(neighbourhoodScale({&picture}), expected, actual, kOpTolerance);
                        ASSERT_EQ(problem, "") << m_variant.name << ", " << width << " x " << height << ", radius "
                                               << radius << ", direction " << direction;
                    }
}

// The blur of pictures wide enough for several column strips and a partial last one, and tall
// enough for bands of many rows: radii of a sharpen's finest level up to local contrast's, down
// columns both in bands of rows (radii small beside the height) and in stripes down every row.
TEST_P(VectorInterpreter, BlurOfWidePicturesMatchesTheKernelText)
{
    OpListMaker maker(unsigned(4500 + GetParam()));
    Harness blocks(platform::gpu::cpuDevice(), source(&m_set));
    Harness pixels(platform::gpu::cpuDevice(), source(&QuorinProCpuKernels()));
    ASSERT_TRUE(blocks.ready() && pixels.ready());
    struct Case {
        int width;
        int height;
        int radius;
    };
    for (const Case c :
         {Case{150, 130, 3}, Case{150, 130, 48}, Case{301, 90, 21}, Case{301, 200, 48}, Case{130, 420, 12}})
        for (const unsigned direction : {0u, 1u})
            for (const PixelFormat format : {PixelFormat::rgba32Float, PixelFormat::rgba16Float}) {
                const Picture picture = maker.picture(c.width, c.height);
                std::vector<float> weights(size_t(c.radius) + 1);
                for (float& w : weights)
                    w = maker.uniform(0.0f, 0.05f);
                const kernel::SpatialBlurShape shape{unsigned(c.radius), direction};
                const std::string problem =
                    compare(neighbourhoodScale({&picture}), blurThroughKernel(pixels, picture, format, weights, shape),
                            blurThroughKernel(blocks, picture, format, weights, shape), kOpTolerance);
                ASSERT_EQ(problem, "") << m_variant.name << ", " << c.width << " x " << c.height << ", radius "
                                       << c.radius << ", direction " << direction;
            }
}

// One noise reduction pass of `picture` steered by `guide`, `unfiltered` to blend with.
std::vector<float> denoiseThroughKernel(Harness& h, const Picture& picture, const Picture& unfiltered,
                                        const Picture& guide, PixelFormat format, const kernel::SpatialNoise& noise)
{
    const auto p = h.upload(picture, format);
    const auto u = h.upload(unfiltered, format);
    const auto g = h.upload(guide, format);
    const auto out = h.texture(picture.width, picture.height, format);
    EXPECT_EQ(h.pass("mirandelDenoise", {p, u, out, g}, noise), "");
    return h.download(*out).rgba;
}

// One noise reduction pass of every shape: along rows and columns, radii from none to past the
// picture, luma and chroma cuts on and off, both texture formats, grids of few rows and many.
TEST_P(VectorInterpreter, NoiseReductionMatchesTheKernelText)
{
    OpListMaker maker(unsigned(5000 + GetParam()));
    Harness blocks(platform::gpu::cpuDevice(), source(&m_set));
    Harness pixels(platform::gpu::cpuDevice(), source(&QuorinProCpuKernels()));
    ASSERT_TRUE(blocks.ready() && pixels.ready());
    for (const int width : {21, 64})
        for (const int height : {2, 70})
            for (const float radius : {0.0f, 2.0f, 11.0f, 40.0f})
                for (const float vertical : {0.0f, 1.0f})
                    for (const PixelFormat format : {PixelFormat::rgba32Float, PixelFormat::rgba16Float}) {
                        const Picture picture = maker.picture(width, height);
                        const Picture unfiltered = maker.picture(width, height);
                        Picture guide(width, height);
                        for (float& v : guide.rgba)
                            v = maker.uniform(-0.1f, 0.6f);
                        const bool luma = maker.integer(0, 3) != 0;
                        const bool chroma = maker.integer(0, 3) != 0;
                        const kernel::SpatialNoise noise{radius,
                                                         maker.uniform(0.5f, 8.0f),
                                                         luma ? maker.uniform(0.0f, 0.05f) : 0.0f,
                                                         chroma ? maker.uniform(0.0f, 0.05f) : 0.0f,
                                                         maker.uniform(0.0f, 1.0f),
                                                         vertical,
                                                         0.0f,
                                                         maker.uniform(0.0f, 0.003f),
                                                         maker.uniform(0.0f, 0.003f),
                                                         1.0f};
                        const std::vector<float> expected =
                            denoiseThroughKernel(pixels, picture, unfiltered, guide, format, noise);
                        const std::vector<float> actual =
                            denoiseThroughKernel(blocks, picture, unfiltered, guide, format, noise);
                        const std::string problem =
                            compare(neighbourhoodScale({&picture, &unfiltered}), expected, actual, kOpTolerance);
                        ASSERT_EQ(problem, "") << m_variant.name << ", " << width << " x " << height << ", radius "
                                               << radius << ", vertical " << vertical;
                    }
}

// A guide as in footage: smooth, within the cuts but for scattered spikes past them (on luma, on
// chroma, a NaN, an infinity), so that some runs of pixels have every tap within the cuts, some
// only some of their chunks of taps, and spikes fall on every place of a chunk in turn. Finite
// colours (a NaN among them would spread to every pixel whose taps reach it), and every pixel is
// held to the tolerance (and half floats to a step of theirs): a tap wrongly taken as within the cuts, at a chunk's end or beside a NaN,
// shows in a few pixels only.
TEST_P(VectorInterpreter, NoiseReductionOverSmoothGuidesWithSpikesMatchesTheKernelText)
{
    OpListMaker maker(unsigned(6000 + GetParam()));
    Harness blocks(platform::gpu::cpuDevice(), source(&m_set));
    Harness pixels(platform::gpu::cpuDevice(), source(&QuorinProCpuKernels()));
    ASSERT_TRUE(blocks.ready() && pixels.ready());
    constexpr size_t width = 200;
    constexpr size_t height = 130;
    constexpr float cut = 0.02f;
    for (const float radius : {3.0f, 8.0f, 21.0f, 40.0f})
        for (const float vertical : {0.0f, 1.0f})
            for (const PixelFormat format : {PixelFormat::rgba32Float, PixelFormat::rgba16Float}) {
                Picture picture(width, height);
                for (float& v : picture.rgba)
                    v = maker.uniform(-0.1f, 1.2f);
                Picture guide(width, height);
                for (size_t y = 0; y < height; ++y)
                    for (size_t x = 0; x < width; ++x) {
                        float* g = guide.rgba.data() + 4 * (y * width + x);
                        const float smooth = 0.3f + 0.004f * std::sin(0.05f * float(x + 2 * y));
                        g[0] = smooth;
                        g[1] = 0.5f * smooth;
                        g[2] = -0.25f * smooth;
                        if (maker.integer(0, 60) != 0)
                            continue;
                        const int channel = maker.integer(0, 2);
                        switch (maker.integer(0, 3)) {
                        case 0: g[channel] = kNaN; break;
                        case 1: g[channel] = kInf; break;
                        default: g[channel] += 3.0f * cut; break;
                        }
                    }
                const kernel::SpatialNoise noise{radius,   6.0f, cut,    cut,    maker.uniform(0.5f, 1.0f),
                                                 vertical, 0.0f, 0.002f, 0.003f, 1.0f};
                const std::vector<float> expected =
                    denoiseThroughKernel(pixels, picture, picture, guide, format, noise);
                const std::vector<float> actual = denoiseThroughKernel(blocks, picture, picture, guide, format, noise);
                const float scale = neighbourhoodScale({&picture}).front();
                // Half floats: sums a rounding apart may round to neighbouring halves.
                const float halfStep = format == PixelFormat::rgba16Float ? 0x1p-10f : 0.0f;
                for (size_t i = 0; i < expected.size(); ++i)
                    ASSERT_NEAR(actual[i], expected[i], kOpTolerance * scale + halfStep * std::fabs(expected[i]))
                        << m_variant.name << ", radius " << radius << ", vertical " << vertical << ", pixel "
                        << i / 4 % width << ", " << i / 4 / width;
            }
}

// The noise reduction's guide: boxes from none to past the picture, both formats, grids of few
// rows and many.
TEST_P(VectorInterpreter, NoiseGuideMatchesTheKernelText)
{
    OpListMaker maker(unsigned(7000 + GetParam()));
    Harness blocks(platform::gpu::cpuDevice(), source(&m_set));
    Harness pixels(platform::gpu::cpuDevice(), source(&QuorinProCpuKernels()));
    ASSERT_TRUE(blocks.ready() && pixels.ready());
    for (const int width : {5, 21, 64})
        for (const int height : {2, 70})
            for (const float patch : {0.0f, 1.0f, 3.0f, 40.0f})
                for (const PixelFormat format : {PixelFormat::rgba32Float, PixelFormat::rgba16Float}) {
                    const Picture picture = maker.picture(width, height);
                    kernel::SpatialNoise noise{};
                    noise.patch = patch;
                    auto guide = [&](Harness& h) {
                        const auto p = h.upload(picture, format);
                        const auto out = h.texture(width, height, format);
                        EXPECT_EQ(h.pass("mirandelDenoiseGuide", {p, out}, noise), "");
                        return h.download(*out).rgba;
                    };
                    const std::vector<float> expected = guide(pixels);
                    const std::vector<float> actual = guide(blocks);
                    const std::string problem = compare(neighbourhoodScale({&picture}), expected, actual, kOpTolerance);
                    ASSERT_EQ(problem, "") << m_variant.name << ", " << width << " x " << height << ", patch " << patch;
                }
}

// The qualifier's key of every pixel: random flags, hard and soft edges, hue widths past the whole
// circle, both formats, grids of few rows and many; the key compared on its own scale of 0 to 1.
TEST_P(VectorInterpreter, MatteMatchesTheKernelText)
{
    OpListMaker maker(unsigned(9000 + GetParam()));
    Harness blocks(platform::gpu::cpuDevice(), source(&m_set));
    Harness pixels(platform::gpu::cpuDevice(), source(&QuorinProCpuKernels()));
    ASSERT_TRUE(blocks.ready() && pixels.ready());
    for (const int width : {5, 64})
        for (const int height : {2, 70})
            for (const PixelFormat format : {PixelFormat::rgba32Float, PixelFormat::rgba16Float})
                for (int round = 0; round < 4; ++round) {
                    const Picture picture = maker.picture(width, height);
                    auto soft = [&] { return maker.integer(0, 2) == 0 ? 0.0f : maker.uniform(0.0f, 20.0f); };
                    const float satLow = maker.uniform(0.0f, 60.0f);
                    const float lumLow = maker.uniform(0.0f, 60.0f);
                    const std::array<float, 12> qualifier{float(maker.integer(0, 15)),
                                                          maker.uniform(0.0f, 100.0f),
                                                          maker.uniform(0.0f, 120.0f),
                                                          soft(),
                                                          satLow,
                                                          satLow + maker.uniform(0.0f, 60.0f),
                                                          soft(),
                                                          soft(),
                                                          lumLow,
                                                          lumLow + maker.uniform(0.0f, 60.0f),
                                                          soft(),
                                                          soft()};
                    auto matte = [&](Harness& h) {
                        const auto q = h.device().makeBuffer(qualifier.data(), sizeof qualifier);
                        return throughKernel(h, "mirandelMatte", picture, format,
                                             [&](platform::gpu::ComputeCommandEncoder& e, const Frame& frame) {
                                                 e.setBuffer(q, 0, 2);
                                                 e.setValue(frame, 3);
                                             });
                    };
                    const std::vector<float> expected = matte(pixels);
                    const std::vector<float> actual = matte(blocks);
                    const std::string problem =
                        compare(std::vector<float>(expected.size(), 1.0f), expected, actual, kOpTolerance);
                    ASSERT_EQ(problem, "") << m_variant.name << ", " << width << " x " << height << ", flags "
                                           << qualifier[0] << ", round " << round;
                }
}

// Sharpen (coring on and off) and the bracket's key mix (mattes beyond 0 and 1, narrow and inverted
// ranges), both formats, grids of few rows and many.
TEST_P(VectorInterpreter, SharpenAndKeyMixMatchTheKernelText)
{
    OpListMaker maker(unsigned(9500 + GetParam()));
    Harness blocks(platform::gpu::cpuDevice(), source(&m_set));
    Harness pixels(platform::gpu::cpuDevice(), source(&QuorinProCpuKernels()));
    ASSERT_TRUE(blocks.ready() && pixels.ready());
    for (const int width : {5, 64})
        for (const int height : {2, 70})
            for (const PixelFormat format : {PixelFormat::rgba32Float, PixelFormat::rgba16Float})
                for (const bool coring : {false, true}) {
                    std::array<Picture, 4> in{maker.picture(width, height), maker.picture(width, height),
                                              maker.picture(width, height), maker.picture(width, height)};
                    const kernel::SpatialSharpen sharpen{maker.uniform(0.0f, 3.0f),
                                                         maker.uniform(0.0f, 1.0f),
                                                         maker.uniform(0.0f, 1.0f),
                                                         maker.uniform(0.0f, 1.0f),
                                                         maker.uniform(0.0f, 1.0f),
                                                         coring ? maker.uniform(0.0f, 0.2f) : 0.0f,
                                                         coring ? maker.uniform(0.0f, 0.2f) : 0.0f,
                                                         0.0f};
                    const float low = maker.uniform(-0.2f, 0.8f);
                    const kernel::SpatialKeyMix mix{low, coring ? low - 0.1f : low + maker.uniform(0.0f, 0.5f),
                                                    maker.uniform(0.0f, 0.5f), maker.uniform(0.0f, 0.5f), 1.0f};
                    auto run = [&](Harness& h) {
                        std::array<std::shared_ptr<platform::gpu::Texture>, 4> t;
                        for (size_t i = 0; i < t.size(); ++i)
                            t[i] = h.upload(in[i], format);
                        const auto sharpened = h.texture(width, height, format);
                        const auto mixed = h.texture(width, height, format);
                        EXPECT_EQ(h.pass("mirandelSharpen", {t[0], t[1], t[2], t[3], sharpened}, sharpen), "");
                        EXPECT_EQ(h.pass("mirandelKeyMix", {t[0], t[1], t[2], mixed}, mix), "");
                        return std::pair{h.download(*sharpened).rgba, h.download(*mixed).rgba};
                    };
                    const auto expected = run(pixels);
                    const auto actual = run(blocks);
                    const std::vector<float> scale = neighbourhoodScale({&in[0], &in[1], &in[2], &in[3]});
                    EXPECT_EQ(compare(scale, expected.first, actual.first, kOpTolerance), "")
                        << m_variant.name << ", sharpen, " << width << " x " << height << ", coring " << coring;
                    EXPECT_EQ(compare(scale, expected.second, actual.second, kOpTolerance), "")
                        << m_variant.name << ", key mix, " << width << " x " << height;
                }
}

// Local contrast of both encodings and strengths of either sign, both formats, grids of few rows
// and many.
TEST_P(VectorInterpreter, LocalContrastMatchesTheKernelText)
{
    OpListMaker maker(unsigned(8000 + GetParam()));
    Harness blocks(platform::gpu::cpuDevice(), source(&m_set));
    Harness pixels(platform::gpu::cpuDevice(), source(&QuorinProCpuKernels()));
    ASSERT_TRUE(blocks.ready() && pixels.ready());
    for (const int width : {5, 64})
        for (const int height : {2, 70})
            for (const bool logEncoded : {false, true})
                for (const PixelFormat format : {PixelFormat::rgba32Float, PixelFormat::rgba16Float}) {
                    const Picture picture = maker.picture(width, height);
                    const Picture blurred = maker.picture(width, height);
                    const LocalContrastSettings settings{maker.uniform(-100, 100) * float(maker.integer(0, 1)),
                                                         maker.uniform(-100, 100), maker.uniform(-100, 100),
                                                         logEncoded};
                    const kernel::SpatialLocal parameters = ColorEngine::localContrast::shaderParameters(settings);
                    auto local = [&](Harness& h) {
                        const auto p = h.upload(picture, format);
                        const auto b = h.upload(blurred, format);
                        const auto out = h.texture(width, height, format);
                        EXPECT_EQ(h.pass("mirandelLocal", {p, b, out}, parameters), "");
                        return h.download(*out).rgba;
                    };
                    const std::vector<float> expected = local(pixels);
                    const std::vector<float> actual = local(blocks);
                    const std::string problem = compare(picture.rgba, expected, actual, kOpTolerance);
                    ASSERT_EQ(problem, "") << m_variant.name << ", " << width << " x " << height << ", shadows "
                                           << settings.shadows << ", highlights " << settings.highlights
                                           << ", mid detail " << settings.midDetail << ", log " << logEncoded;
                }
}

// The op list over the spatial passes' textures: random op lists, places of tiles (steps of 1 and
// -1), both formats in and out, grids of few rows and many. (The op lists' own maths is the
// business of the tests above.)
TEST_P(VectorInterpreter, SegmentMatchesTheKernelText)
{
    OpListMaker maker(unsigned(6000 + GetParam()));
    Harness blocks(platform::gpu::cpuDevice(), source(&m_set));
    Harness pixels(platform::gpu::cpuDevice(), source(&QuorinProCpuKernels()));
    ASSERT_TRUE(blocks.ready() && pixels.ready());
    const std::vector<float> tables = GPUProgram::tables({0});
    for (const int width : {21, 64})
        for (const int height : {2, 70})
            for (const PixelFormat in : {PixelFormat::rgba32Float, PixelFormat::rgba16Float})
                for (const PixelFormat out : {PixelFormat::rgba32Float, PixelFormat::rgba16Float})
                    for (int round = 0; round < 4; ++round) {
                        // What the segment adds to the interpreter is its texels and its place: ops
                        // that read the place (windows) among well-conditioned ones, ordinary colours.
                        const std::vector<float> list =
                            maker.randomList(maker.integer(1, 5),
                                             {Op::gain, Op::saturation, Op::curve, Op::transform, Op::windowBegin,
                                              Op::windowEnd, Op::curveLuma});
                        Picture picture(width, height);
                        for (float& v : picture.rgba)
                            v = maker.uniform(-0.1f, 1.2f);
                        // A small picture: a pixel is a visible step of the windows' u and v.
                        const kernel::SpatialPlace place{maker.uniform(0, 30),
                                                         maker.uniform(0, 30),
                                                         maker.integer(0, 1) ? 1.0f : -1.0f,
                                                         maker.integer(0, 1) ? 1.0f : -1.0f,
                                                         96.0f,
                                                         100.0f};
                        const kernel::SpatialFrame frame{width, height, formatCode(out), formatCode(in)};
                        auto segment = [&](Harness& h) {
                            const auto input = h.upload(picture, in);
                            const auto output = h.texture(width, height, out);
                            const auto gamut = GPUProgram::gamutLUTTexture(h.device());
                            const auto t = h.device().makeBuffer(tables.data(), tables.size() * sizeof(float));
                            const auto l = h.device().makeBuffer(list.data(), list.size() * sizeof(float));
                            EXPECT_EQ(h.run("mirandelSegment", width, height,
                                            [&](platform::gpu::ComputeCommandEncoder& e) {
                                                e.setTexture(input, 0);
                                                e.setTexture(output, 1);
                                                e.setTexture(gamut, 2);
                                                e.setBuffer(t, 0, 3);
                                                e.setBuffer(l, 0, 4);
                                                e.setValue(uint32_t(1), 5);
                                                e.setValue(place, 6);
                                                e.setValue(frame, 7);
                                                e.setValue(int32_t(gamut->width()), 8);
                                            }),
                                      "");
                            return h.download(*output).rgba;
                        };
                        const std::vector<float> expected = segment(pixels);
                        const std::vector<float> actual = segment(blocks);
                        const std::string problem = compare(picture.rgba, expected, actual, kChainTolerance);
                        ASSERT_EQ(problem, "")
                            << m_variant.name << ", " << width << " x " << height << ", op list " << describe(list);
                    }
}

// 0 the baseline, 1 x86-64-v3, 2 x86-64-v4 (skipped where the processor has not got them).
INSTANTIATE_TEST_SUITE_P(Variants, VectorInterpreter, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return std::string(p.param == 0 ? "baseline" : (p.param == 1 ? "v3" : "v4"));
                         });

} // namespace
