// What SpatialPasses::encode puts into a command buffer: which kernels run in which order, on which
// textures, with which flags and op-list offsets, recorded by a command buffer that runs nothing.

#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/engine/GaussianBlur.hpp"
#include "core/engine/NoiseReduction.hpp"
#include "core/engine/Sharpen.hpp"
#include "core/engine/SpatialPasses.hpp"

namespace {

using namespace platform::gpu;
using GPUProgram::SpatialMark;

// Checks the command stream that SpatialPasses::encode produces without running a kernel. The
// fixture supplies pipelines that carry only a name, and a recording command buffer whose encoder
// logs each dispatch with a copy of its bound arguments. Tests then compare kernel order,
// parameter bytes and texture identity, where two dispatches are linked when one reads the very
// texture object the other wrote. The log grows over successive encodes until the buffer is
// replaced. A bound argument, as declared here, is a texture, a buffer with an offset, or inline
// bytes.
struct Bound {
    std::shared_ptr<Texture> texture;
    std::shared_ptr<Buffer> buffer;
    size_t offset = 0;
    std::vector<unsigned char> bytes;

    // Reinterprets the inline bytes as T, which must be trivially copyable. A wrong size is
    // reported, and the copy is limited to the shorter length, so missing bytes read as zero.
    template<class T> T value() const
    {
        T v{};
        EXPECT_EQ(bytes.size(), sizeof v);
        std::memcpy(&v, bytes.data(), std::min(bytes.size(), sizeof v));
        return v;
    }
    // Reads one float out of a parameter block, so floatAt(7) takes bytes 28 to 31. The index has
    // to lie inside the block.
    float floatAt(size_t i) const
    {
        float v = 0;
        EXPECT_LE((i + 1) * sizeof v, bytes.size());
        std::memcpy(&v, bytes.data() + i * sizeof v, sizeof v);
        return v;
    }
};

struct Dispatch {
    std::string kernel;
    std::map<unsigned, Bound> args;
    const Bound& at(unsigned i) const
    {
        // A missing argument is reported and an empty one returned in its place. It is static so
        // that the returned reference outlives the call.
        static const Bound none;
        const auto found = args.find(i);
        EXPECT_NE(found, args.end()) << kernel << " argument " << i;
        return found == args.end() ? none : found->second;
    }
};

// Stands in for a compiled kernel: the recorder needs only the name. The limit of 256 threads is
// just what a 16 x 16 group uses.
class NamedPipeline : public ComputePipelineState {
public:
    explicit NamedPipeline(std::string name) : m_name(std::move(name)) { }
    const std::string& functionName() const override { return m_name; }
    size_t maxTotalThreadsPerThreadgroup() const override { return 256; }
    size_t threadExecutionWidth() const override { return 1; }

private:
    std::string m_name;
};

// Bindings persist from one dispatch to the next. An index set for an earlier kernel stays in
// place until it is set again, so a logged dispatch may carry arguments that its own kernel does
// not take.
class RecordingEncoder : public ComputeCommandEncoder {
public:
    RecordingEncoder(std::vector<Dispatch>& log, bool& open) : m_log(log), m_open(open) { }
    void setComputePipelineState(std::shared_ptr<ComputePipelineState> pipeline) override { m_pipeline = pipeline; }
    void setBuffer(std::shared_ptr<Buffer> buffer, size_t offset, unsigned index) override
    {
        // Replaces the whole entry, so an index that held a texture or bytes before no longer
        // reports them.
        m_args[index] = Bound{nullptr, std::move(buffer), offset, {}};
    }
    void setBytes(const void* bytes, size_t length, unsigned index) override
    {
        const auto* b = static_cast<const unsigned char*>(bytes);
        // Copied at once, because the caller's value may be gone by the time the test looks at it.
        m_args[index] = Bound{nullptr, nullptr, 0, std::vector<unsigned char>(b, b + length)};
    }
    void setTexture(std::shared_ptr<Texture> texture, unsigned index) override
    {
        m_args[index] = Bound{std::move(texture), nullptr, 0, {}};
    }
    void dispatchThreads(Size3 grid, Size3 group) override
    {
        // Group sizes are checked on each dispatch, so every test that encodes passes covers them.
        EXPECT_EQ(group.width, 16u);
        EXPECT_EQ(group.height, 16u);
        EXPECT_GT(grid.width * grid.height, 0u);
        // The argument map is copied, since later bindings on this encoder change the original.
        m_log.push_back({m_pipeline ? m_pipeline->functionName() : "", m_args});
    }
    // Clears the command buffer's own flag through the reference, which lets the next encoder be
    // made. The command buffer must therefore outlive its encoders.
    void endEncoding() override { m_open = false; }

private:
    std::vector<Dispatch>& m_log;
    bool& m_open;
    std::shared_ptr<ComputePipelineState> m_pipeline;
    std::map<unsigned, Bound> m_args;
};

class RecordingCommandBuffer : public CommandBuffer {
public:
    std::shared_ptr<ComputeCommandEncoder> makeComputeCommandEncoder() override
    {
        // Refuses a second encoder while one is open, and also once the number made equals the
        // limit: a limit of 1 allows one encoder and refuses the next.
        if (m_open || encoders == refuseAfter)
            return nullptr;
        m_open = true;
        ++encoders;
        // The encoder writes straight into this object's log, so dispatches of successive encoders
        // line up in one list.
        return std::make_shared<RecordingEncoder>(dispatches, m_open);
    }
    void addCompletedHandler(std::function<void(CommandBuffer&)>) override { }
    void commit() override { }
    void waitUntilCompleted() override { }
    Status status() const override { return Status::notEnqueued; }
    std::string error() const override { return {}; }
    bool encoderOpen() const { return m_open; }

    std::vector<Dispatch> dispatches;
    int encoders = 0;
    // The encoder count at which no more encoders are made (-1: never).
    int refuseAfter = -1;

private:
    bool m_open = false;
};

std::vector<std::string> kernels(const std::vector<Dispatch>& dispatches)
{
    std::vector<std::string> names;
    for (const Dispatch& d : dispatches)
        names.push_back(d.kernel);
    return names;
}

// The six floats of a place as the segment kernel receives them: origin x and y, step x and y,
// then full width and height.
struct Place6 {
    float v[6];
};

class SpatialPassesEncode : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_device = cpuDevice();
        // Filled through a non-const pointer first, because the member only gives const access
        // afterwards.
        auto p = std::make_shared<SpatialPasses::Pipelines>();
        p->device = m_device;
        p->segment = std::make_shared<NamedPipeline>("mirandelSegment");
        p->blur = std::make_shared<NamedPipeline>("mirandelBlur");
        p->sharpen = std::make_shared<NamedPipeline>("mirandelSharpen");
        p->local = std::make_shared<NamedPipeline>("mirandelLocal");
        p->denoise = std::make_shared<NamedPipeline>("mirandelDenoise");
        p->denoiseGuide = std::make_shared<NamedPipeline>("mirandelDenoiseGuide");
        p->matte = std::make_shared<NamedPipeline>("mirandelMatte");
        p->keyMix = std::make_shared<NamedPipeline>("mirandelKeyMix");
        m_pipelines = p;
        // The 24 x 10 size reappears as the default place when a caller gives none.
        m_input = m_device->makeTexture(TextureDescriptor::texture2D(PixelFormat::rgba32Float, 24, 10));
        // Room for 1024 floats, which bounds the op-list positions that a mark may use.
        m_program = m_device->makeBuffer(1024 * sizeof(float));
        m_tables = m_device->makeBuffer(sizeof(float));
        // One texel wide, so the gamut edge passed to the segment has to be 1.
        m_gamut = m_device->makeTexture(TextureDescriptor::texture2D(PixelFormat::rgba32Float, 1, 1));
    }

    std::optional<SpatialPasses::Encoded> encode(const std::vector<SpatialMark>& marks, int imageWidth = 1920,
                                                 std::optional<SpatialPasses::Place> place = std::nullopt)
    {
        auto result = SpatialPasses::encode(m_buffer, *m_pipelines, m_input, m_program, marks, m_tables, m_gamut,
                                            imageWidth, PixelFormat::rgba32Float, place);
        // Checked for failed encodes too: an early return must still have ended its encoder.
        EXPECT_FALSE(m_buffer.encoderOpen());
        return result;
    }

    const std::vector<Dispatch>& log() const { return m_buffer.dispatches; }

    std::shared_ptr<Device> m_device;
    std::shared_ptr<const SpatialPasses::Pipelines> m_pipelines;
    std::shared_ptr<Texture> m_input;
    std::shared_ptr<Buffer> m_program;
    std::shared_ptr<Buffer> m_tables;
    std::shared_ptr<Texture> m_gamut;
    RecordingCommandBuffer m_buffer;
};

// Matches the eight bytes bound at index 3 of a blur, radius first; value() reports a different
// size.
struct BlurShape {
    uint32_t radius;
    uint32_t direction;
};

BlurShape shapeOf(const Dispatch& blur) { return blur.at(3).value<BlurShape>(); }

// The weights buffer of a blur dispatch, as floats.
size_t weightCount(const Dispatch& blur) { return blur.at(2).buffer->length() / sizeof(float); }

TEST_F(SpatialPassesEncode, OneSharpenMarkRunsSegmentSixBlursAndSharpen)
{
    const SharpenSettings settings;
    // In a mark the second number is the op-list position at which the next segment resumes, so
    // with a single mark it is also the resume of the result.
    const auto result = encode({SpatialMark{0, 64, settings}});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->resume, 64);
    const std::vector<std::string> expected = {"mirandelSegment", "mirandelBlur", "mirandelBlur", "mirandelBlur",
                                               "mirandelBlur",    "mirandelBlur", "mirandelBlur", "mirandelSharpen"};
    ASSERT_EQ(kernels(log()), expected);
    EXPECT_EQ(m_buffer.encoders, 1) << "one encoder for the mark";

    const Dispatch& segment = log()[0];
    EXPECT_EQ(segment.at(0).texture, m_input);
    EXPECT_EQ(segment.at(2).texture, m_gamut);
    EXPECT_EQ(segment.at(3).buffer, m_tables);
    EXPECT_EQ(segment.at(4).buffer, m_program);
    EXPECT_EQ(segment.at(4).offset, 0u);
    // This flag is 1 for the first segment and 0 for the second one in the two-mark test.
    EXPECT_EQ(segment.at(5).value<uint32_t>(), 1u);
    EXPECT_EQ(segment.at(8).value<int32_t>(), 1) << "the gamut texture's edge";
    const auto s = segment.at(1).texture;

    // Each level: S blurred along rows, then that along columns, with the weights of its sigma.
    const std::array<double, 3> sigmas = ColorEngine::sharpen::sigmas(settings, 1920);
    const Dispatch& sharpen = log()[7];
    EXPECT_EQ(sharpen.at(0).texture, s);
    for (size_t level = 0; level < 3; ++level) {
        // Levels take dispatches in pairs after the segment: 1 and 2, 3 and 4, 5 and 6.
        const Dispatch& rows = log()[1 + 2 * level];
        const Dispatch& columns = log()[2 + 2 * level];
        EXPECT_EQ(rows.at(0).texture, s);
        EXPECT_EQ(columns.at(0).texture, rows.at(1).texture);
        EXPECT_EQ(shapeOf(rows).direction, 0u);
        EXPECT_EQ(shapeOf(columns).direction, 1u);
        EXPECT_EQ(weightCount(rows), ColorEngine::gaussianWeights(sigmas[level]).size());
        // The weights hold the centre and one side, hence a radius one less than their number.
        EXPECT_EQ(shapeOf(rows).radius, weightCount(rows) - 1);
        EXPECT_EQ(sharpen.at(unsigned(1 + level)).texture, columns.at(1).texture);
    }
    const std::array<float, 8> parameters = kernel::floatsOf(ColorEngine::sharpen::shaderParameters(settings));
    // Only seven values come unchanged from the settings. The eighth is the last-mark flag, which
    // the encoder writes and which is checked separately below.
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(sharpen.at(5).floatAt(i), parameters[i]) << i;
    EXPECT_EQ(sharpen.at(5).floatAt(7), 1.0f);
    EXPECT_EQ(result->texture, sharpen.at(4).texture);
    EXPECT_NE(result->texture, s);
}

TEST_F(SpatialPassesEncode, TwoMarksChainTheirSegmentsAndOnlyTheLastIsFlagged)
{
    const LocalContrastSettings local{30, 0, 10, false};
    const auto result = encode({SpatialMark{3, 64, SharpenSettings{}}, SpatialMark{70, 256, local}});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->resume, 256);
    ASSERT_EQ(log().size(), 8u + 4u);
    const Dispatch& sharpen = log()[7];
    const Dispatch& second = log()[8];
    // Not the last mark, so the flag that was 1 with a single sharpen is 0 here.
    EXPECT_EQ(sharpen.at(5).floatAt(7), 0.0f);
    EXPECT_EQ(second.kernel, "mirandelSegment");
    EXPECT_EQ(second.at(0).texture, sharpen.at(4).texture);
    // Positions count floats while buffer offsets count bytes: resuming at 64 means offset 256.
    // The segment starts at the first mark's resume, not at the 70 where the second mark stands.
    EXPECT_EQ(second.at(4).offset, 64u * sizeof(float));
    EXPECT_EQ(second.at(5).value<uint32_t>(), 0u);
    const std::vector<std::string> tail = {"mirandelBlur", "mirandelBlur", "mirandelLocal"};
    const std::vector<std::string> names = kernels(log());
    // Dispatches 0 to 7 belong to the sharpen mark and 8 is the second segment, so the local
    // contrast's own passes start at 9.
    EXPECT_EQ(std::vector<std::string>(names.begin() + 9, names.end()), tail);
    const Dispatch& pass = log()[11];
    EXPECT_EQ(pass.at(3).floatAt(3), 1.0f);
    // The setting of 30 arrives as a fraction, 30 / 100.
    EXPECT_EQ(pass.at(3).floatAt(0), 0.3f);
    EXPECT_EQ(pass.at(0).texture, second.at(1).texture);
    EXPECT_EQ(pass.at(1).texture, log()[10].at(1).texture);
    EXPECT_EQ(result->texture, pass.at(2).texture);
}

TEST_F(SpatialPassesEncode, DenoiseRunsTwoGuidedPassesTheSecondBlendedWithTheSegment)
{
    const NoiseSettings settings{1, 20, 30, 0.6};
    const auto result = encode({SpatialMark{0, 64, settings}}, 3840);
    ASSERT_TRUE(result);
    const std::vector<std::string> expected = {"mirandelSegment", "mirandelDenoiseGuide", "mirandelDenoise",
                                               "mirandelDenoiseGuide", "mirandelDenoise"};
    ASSERT_EQ(kernels(log()), expected);
    // The segment's result has to survive until the second denoise pass, which reads it again as
    // the picture to blend with.
    const auto s = log()[0].at(1).texture;
    const Dispatch& guide1 = log()[1];
    const Dispatch& pass1 = log()[2];
    const Dispatch& guide2 = log()[3];
    const Dispatch& pass2 = log()[4];
    const auto g = guide1.at(1).texture;
    EXPECT_EQ(guide1.at(0).texture, s);
    EXPECT_EQ(pass1.at(0).texture, s);
    EXPECT_EQ(pass1.at(1).texture, s);
    EXPECT_EQ(pass1.at(3).texture, g);
    const auto a = pass1.at(2).texture;
    EXPECT_EQ(guide2.at(0).texture, a);
    // The same guide texture is written a second time. That is only possible because the first
    // denoise pass, its sole reader until then, has already been recorded.
    EXPECT_EQ(guide2.at(1).texture, g);
    EXPECT_EQ(pass2.at(0).texture, a);
    EXPECT_EQ(pass2.at(1).texture, s);
    EXPECT_EQ(pass2.at(3).texture, g);
    EXPECT_EQ(result->texture, pass2.at(2).texture);
    using ColorEngine::noiseReduction::shaderParameters;
    // The passes differ in two flags, both off for the first and both on for the second, and the
    // guide of the first pass receives that pass's block unchanged.
    const auto p1 = kernel::floatsOf(shaderParameters(settings, 3840, false, false));
    const auto p2 = kernel::floatsOf(shaderParameters(settings, 3840, true, true));
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(pass1.at(4).floatAt(i), p1[i]) << i;
        EXPECT_EQ(guide1.at(2).floatAt(i), p1[i]) << i;
        EXPECT_EQ(pass2.at(4).floatAt(i), p2[i]) << i;
    }
}

TEST_F(SpatialPassesEncode, QualifierBracketBlursTheMatteOnlyForAWideEnoughFinesse)
{
    struct Case {
        double blurRadius;
        int imageWidth;
        size_t blurs;
    };
    // sigma = radius x 0.4 x width / 1920: 0, 0.28 (not above the 0.3 threshold), 4.
    for (const Case c : {Case{0, 1920, 0}, Case{0.7, 1920, 0}, Case{10, 1920, 2}}) {
        // A fresh buffer empties the log, so the dispatch numbers below start from 0 in each case.
        m_buffer = RecordingCommandBuffer{};
        QualifierSettings qualifier;
        qualifier.hueWidth = 20;
        qualifier.finesse = MatteFinesse{c.blurRadius, 10, 0, 5, 90};
        const auto result =
            encode({SpatialMark{0, 64, qualifier}, SpatialMark{80, 128, *qualifier.finesse}}, c.imageWidth);
        ASSERT_TRUE(result) << c.blurRadius;
        const std::vector<Dispatch>& d = log();
        // Segment, matte, optional blurs, segment and key mix: four dispatches without a blur and
        // six with one.
        ASSERT_EQ(d.size(), 2 + c.blurs + 2) << c.blurRadius;
        EXPECT_EQ(d[1].kernel, "mirandelMatte");
        const auto s1 = d[0].at(1).texture;
        EXPECT_EQ(d[1].at(0).texture, s1);
        // The hue width is the third float of the matte parameters. They lie in a buffer, not in
        // inline bytes, and the CPU device lets the test read them back.
        EXPECT_EQ(static_cast<const float*>(d[1].at(2).buffer->contents())[2], 20.0f);
        // The key mix should read the last stage of the matte. With two blurs that is the output
        // of dispatch 3, the columns pass; without them it is the matte kernel's own output from
        // dispatch 1.
        const auto matte = c.blurs ? d[2 + c.blurs - 1].at(1).texture : d[1].at(1).texture;
        const Dispatch& segment2 = d[2 + c.blurs];
        const Dispatch& mix = d[3 + c.blurs];
        EXPECT_EQ(segment2.at(0).texture, s1) << "the next segment grades the picture inside the bracket";
        EXPECT_EQ(mix.kernel, "mirandelKeyMix");
        // The picture from before the bracket is kept for the areas outside the key, while
        // argument 1 brings the graded version.
        EXPECT_EQ(mix.at(0).texture, s1);
        EXPECT_EQ(mix.at(1).texture, segment2.at(1).texture);
        EXPECT_EQ(mix.at(2).texture, matte);
        const std::array<float, 4> f = qualifier.finesse->shaderParameters();
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(mix.at(4).floatAt(i), f[i]);
        // The flag follows the four finesse values, and this mark is the last one.
        EXPECT_EQ(mix.at(4).floatAt(4), 1.0f);
        EXPECT_EQ(result->texture, mix.at(3).texture);
    }
}

// The texture argument each kernel writes.
unsigned outputOf(const std::string& kernel)
{
    static const std::map<std::string, unsigned> outputs = {
        {"mirandelSegment", 1}, {"mirandelBlur", 1},         {"mirandelSharpen", 4}, {"mirandelLocal", 2},
        {"mirandelDenoise", 2}, {"mirandelDenoiseGuide", 1}, {"mirandelMatte", 1},   {"mirandelKeyMix", 3}};
    // Throws for a kernel that is not in the table, so a new kernel has to be added above before
    // these checks can follow it.
    return outputs.at(kernel);
}

// The dispatch that last wrote what dispatch `reader` reads at `arg`, before it; -1 for none.
int producer(const std::vector<Dispatch>& log, size_t reader, unsigned arg)
{
    // Compared by object identity, so a reused texture is credited to its most recent writer
    // before the reader.
    const auto& texture = log[reader].at(arg).texture;
    // Walks from reader - 1 down to 0. The decrement sits in the condition because the index is
    // unsigned and cannot go below zero to end the loop.
    for (size_t i = reader; i-- > 0;)
        if (log[i].at(outputOf(log[i].kernel)).texture == texture)
            return int(i);
    return -1;
}

// Intermediate textures are reused, but only once nothing recorded later reads what they hold: a
// bracket around a noise reduction and a sharpen keeps its picture and matte through both.
TEST_F(SpatialPassesEncode, ReusedTexturesAreNotOverwrittenBeforeTheirLastReader)
{
    QualifierSettings qualifier;
    qualifier.hueWidth = 20;
    qualifier.finesse = MatteFinesse{10, 10, 0, 5, 90};
    const auto result = encode({SpatialMark{0, 64, qualifier}, SpatialMark{70, 128, NoiseSettings{}},
                                SpatialMark{130, 192, SharpenSettings{}}, SpatialMark{200, 256, *qualifier.finesse}});
    ASSERT_TRUE(result);
    const std::vector<Dispatch>& d = log();
    const std::vector<std::string> expected = {
        "mirandelSegment",      "mirandelMatte",   "mirandelBlur",         "mirandelBlur",    "mirandelSegment",
        "mirandelDenoiseGuide", "mirandelDenoise", "mirandelDenoiseGuide", "mirandelDenoise", "mirandelSegment",
        "mirandelBlur",         "mirandelBlur",    "mirandelBlur",         "mirandelBlur",    "mirandelBlur",
        "mirandelBlur",         "mirandelSharpen", "mirandelSegment",      "mirandelKeyMix"};
    ASSERT_EQ(kernels(d), expected);
    // One expected link: the given argument of dispatch reader must hold what dispatch writer
    // produced.
    struct Read {
        size_t reader;
        unsigned arg;
        int writer;
    };
    // Had a texture been taken again too early, producer() would name the later writer. The
    // longest links are the bracket's: dispatch 18 reads the picture from 0 and the blurred matte
    // from 3, with the noise reduction and the sharpen recorded in between.
    for (const Read r : {
             Read{1, 0, 0},   Read{2, 0, 1},   Read{3, 0, 2},   Read{4, 0, 0},   Read{5, 0, 4},   Read{6, 0, 4},
             Read{6, 1, 4},   Read{6, 3, 5},   Read{7, 0, 6},   Read{8, 0, 6},   Read{8, 1, 4},   Read{8, 3, 7},
             Read{9, 0, 8},   Read{10, 0, 9},  Read{11, 0, 10}, Read{12, 0, 9},  Read{13, 0, 12}, Read{14, 0, 9},
             Read{15, 0, 14}, Read{16, 0, 9},  Read{16, 1, 11}, Read{16, 2, 13}, Read{16, 3, 15}, Read{17, 0, 16},
             Read{18, 0, 0},  Read{18, 1, 17}, Read{18, 2, 3},
         })
        EXPECT_EQ(producer(d, r.reader, r.arg), r.writer)
            << d[r.reader].kernel << " " << r.reader << " argument " << r.arg;
    EXPECT_EQ(d[4].at(0).texture, d[0].at(1).texture);
    EXPECT_EQ(d[18].at(0).texture, d[0].at(1).texture) << "the bracket's picture";
    EXPECT_EQ(d[18].at(2).texture, d[3].at(1).texture) << "the blurred matte";
    for (const Dispatch& dispatch : d)
        for (const auto& [index, bound] : dispatch.args) {
            // A kernel must not read the texture it writes. The check covers all textures bound at
            // that moment, including any left over from an earlier dispatch of the same encoder.
            if (index != outputOf(dispatch.kernel) && bound.texture) {
                EXPECT_NE(bound.texture, dispatch.at(outputOf(dispatch.kernel)).texture) << dispatch.kernel;
            }
        }
    // Nineteen dispatches write, but they may use no more than nine distinct textures, so the
    // checks above cannot be met simply by allocating a new one each time.
    std::set<const Texture*> written;
    for (const Dispatch& dispatch : d)
        written.insert(dispatch.at(outputOf(dispatch.kernel)).texture.get());
    EXPECT_LE(written.size(), 9u) << "textures are reused";
    EXPECT_EQ(result->texture, d[18].at(3).texture);
}

TEST_F(SpatialPassesEncode, GivesNothingForNoMarksOrAKeyMixWithoutItsMatte)
{
    // An empty mark list leaves the command buffer untouched, without even an encoder.
    EXPECT_FALSE(encode({}));
    EXPECT_EQ(m_buffer.encoders, 0);
    // A key mix mark on its own has no matte to read, because no qualifier mark came before it.
    EXPECT_FALSE(encode({SpatialMark{0, 64, MatteFinesse{}}}));
    // A caller that splits the marks: the keyMatte lies in an earlier encode.
    QualifierSettings qualifier;
    qualifier.finesse = MatteFinesse{2, 0, 0, 0, 100};
    EXPECT_TRUE(encode({SpatialMark{0, 64, qualifier}}));
    // The matte of the previous call is not carried over, although both calls record into the same
    // command buffer. The two marks of a bracket therefore have to go into one encode.
    EXPECT_FALSE(encode({SpatialMark{64, 128, *qualifier.finesse}}));
    // An encoder that cannot be made for the second mark: the first mark's passes stay encoded.
    m_buffer = RecordingCommandBuffer{};
    m_buffer.refuseAfter = 1;
    EXPECT_FALSE(encode({SpatialMark{0, 64, SharpenSettings{}}, SpatialMark{64, 128, SharpenSettings{}}}));
    // One segment, six blurs and the sharpen of the first mark stay in the log, so a caller that
    // gets nothing back may still hold a partly filled command buffer.
    EXPECT_EQ(m_buffer.dispatches.size(), 8u);
    // One encoder has been made by now, so leaving the limit at 1 would refuse the next encode for
    // the wrong reason. The last case should fail on its positions: 4096 lies beyond the 1024
    // floats of the program buffer.
    m_buffer.refuseAfter = -1;
    // A resume beyond the op list.
    EXPECT_FALSE(encode({SpatialMark{0, 4096, SharpenSettings{}}, SpatialMark{4096, 4160, SharpenSettings{}}}));
}

TEST_F(SpatialPassesEncode, PlaceDefaultsToTheWholePictureAndRadiiFollowTheImageWidth)
{
    ASSERT_TRUE(encode({SpatialMark{0, 64, SharpenSettings{}}}, 960));
    const Place6 whole = log()[0].at(6).value<Place6>();
    const std::array<float, 6> expected = {0, 0, 1, 1, 24, 10};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(whole.v[i], expected[i]) << i;
    // Dispatch 1 is the first sharpen level. Its sigma scales with the image width, not with the
    // 24 texel texture: 0.5 at 960 and, further down, 2.0 at 3840.
    EXPECT_EQ(weightCount(log()[1]), ColorEngine::gaussianWeights(0.5).size());

    m_buffer = RecordingCommandBuffer{};
    // A tile stored bottom row first: the vertical step is -1, and its origin and full size must
    // arrive unchanged.
    const SpatialPasses::Place tile{100, 540, 1, -1, 3840, 2160};
    ASSERT_TRUE(encode({SpatialMark{0, 64, SharpenSettings{}}}, 3840, tile));
    const Place6 given = log()[0].at(6).value<Place6>();
    const std::array<float, 6> tileValues = {100, 540, 1, -1, 3840, 2160};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(given.v[i], tileValues[i]) << i;
    EXPECT_EQ(weightCount(log()[1]), ColorEngine::gaussianWeights(2.0).size());
}

TEST(SpatialPassesMargin, SumsTheMarksMargins)
{
    QualifierSettings plain;
    QualifierSettings finessed;
    finessed.finesse = MatteFinesse{10, 0, 0, 0, 100};
    const NoiseSettings noise;
    EXPECT_EQ(SpatialPasses::margin({}, 1920), 0);
    // A qualifier without finesse works pixel by pixel and needs no neighbours.
    EXPECT_EQ(SpatialPasses::margin(std::vector<SpatialMark>{{0, 64, plain}}, 1920), 0);
    // Both marks of the bracket carry the finesse, but its blur runs once and so is counted once.
    EXPECT_EQ(SpatialPasses::margin(std::vector<SpatialMark>{{0, 64, finessed}, {64, 128, *finessed.finesse}}, 1920),
              13);
    // The margins add up because the second pass reads what the first one wrote: an output pixel
    // depends on input up to 13 + 48 = 61 pixels away.
    EXPECT_EQ(SpatialPasses::margin(std::vector<SpatialMark>{{0, 64, SharpenSettings{}}, {64, 128, noise}}, 1920),
              13 + 48);
    QualifierSettings huge;
    // A radius far beyond the range of int makes the margin settle at the largest int, and the
    // sharpen's share added after it must not wrap the sum round to a negative number.
    huge.finesse = MatteFinesse{1e300, 0, 0, 0, 100};
    EXPECT_EQ(SpatialPasses::margin(std::vector<SpatialMark>{{0, 64, huge}, {64, 128, SharpenSettings{}}}, 1920),
              std::numeric_limits<int>::max());
}

} // namespace
