#include "engine/SpatialPasses.hpp"

#include "engine/GaussianBlur.hpp"
#include "engine/LocalContrast.hpp"
#include "engine/NoiseReduction.hpp"
#include "engine/Sharpen.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <variant>
#include <vector>

namespace SpatialPasses {

namespace {

using platform::gpu::Buffer;
using platform::gpu::ComputeCommandEncoder;
using platform::gpu::ComputePipelineState;
using platform::gpu::PixelFormat;
using platform::gpu::Texture;
using TexturePtr = std::shared_ptr<Texture>;

// A finesse blur narrower than this leaves the matte as it is.
constexpr double kMinimumMatteSigma = 0.3;
constexpr platform::gpu::Size3 kThreadgroup{16, 16, 1};

// The kernels' frame argument (QuorinPro.cl, SpatialFrame).
struct Frame {
    int32_t width;
    int32_t height;
    int32_t format;
    int32_t inputFormat;
};
static_assert(sizeof(Frame) == 16);

struct BlurShape {
    uint32_t radius;
    uint32_t direction;
};
static_assert(sizeof(BlurShape) == 8);

template <size_t N>
struct Floats {
    std::array<float, N> p;
};

std::optional<int32_t> formatCode(PixelFormat format)
{
    if (format == PixelFormat::rgba32Float)
        return 0;
    if (format == PixelFormat::rgba16Float)
        return 1;
    return std::nullopt;
}

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// A private texture of the frame's size and format; nullptr when it cannot be made.
TexturePtr makeTexture(platform::gpu::Device& device, const Frame& frame)
{
    const PixelFormat format = frame.format == 1 ? PixelFormat::rgba16Float : PixelFormat::rgba32Float;
    return device.makeTexture(platform::gpu::TextureDescriptor::texture2D(
        format, size_t(frame.width), size_t(frame.height), platform::gpu::StorageMode::privateStorage));
}

// The bracket opened by a keyMatte mark: the picture at its start and its matte.
struct Bracket {
    TexturePtr source;
    TexturePtr matte;
};

// The passes of one mark, all in one compute encoder.
class MarkPasses {
public:
    // The segment result S, the scratch A and the pass output O of the mark.
    struct Targets {
        TexturePtr segment;
        TexturePtr scratch;
        TexturePtr output;
    };

    MarkPasses(const Pipelines& pipelines, std::shared_ptr<ComputeCommandEncoder> encoder, Frame frame, int imageWidth,
               Targets targets)
        : m_pipelines(pipelines)
        , m_encoder(std::move(encoder))
        , m_frame(frame)
        , m_imageWidth(imageWidth)
        , m_targets(std::move(targets))
    {
    }

    const TexturePtr& segmentResult() const { return m_targets.segment; }

    // The op list from `start` over the whole input, into S.
    void segment(const TexturePtr& input, const std::shared_ptr<Buffer>& program, int start,
                 const std::shared_ptr<Buffer>& tables, const TexturePtr& gamut, uint32_t first, const Place& place)
    {
        bind({input, m_targets.segment, gamut});
        m_encoder->setBuffer(tables, 0, 3);
        m_encoder->setBuffer(program, size_t(start) * sizeof(float), 4);
        m_encoder->setValue(first, 5);
        m_encoder->setValue(place, 6);
        m_encoder->setValue(m_frame, 7);
        m_encoder->setValue(int32_t(gamut->width()), 8);
        dispatch(m_pipelines.segment);
    }

    void dispatch(const std::shared_ptr<ComputePipelineState>& pipeline)
    {
        m_encoder->setComputePipelineState(pipeline);
        m_encoder->dispatchThreads({size_t(m_frame.width), size_t(m_frame.height), 1}, kThreadgroup);
    }

    // A separable Gaussian in two passes, rows then columns, through two fresh textures.
    TexturePtr blur(const TexturePtr& in, double sigma)
    {
        const std::vector<float> weights = ColorEngine::gaussianWeights(sigma);
        auto buffer = m_pipelines.device->makeBuffer(weights.data(), weights.size() * sizeof(float));
        TexturePtr first = texture();
        TexturePtr second = texture();
        if (!buffer || !first || !second)
            return nullptr;
        blurPass(in, first, buffer, uint32_t(weights.size() - 1), 0);
        blurPass(first, second, buffer, uint32_t(weights.size() - 1), 1);
        return second;
    }

    TexturePtr sharpen(const TexturePtr& s, const SharpenSettings& settings, float last)
    {
        const std::array<double, 3> sigmas = ColorEngine::sharpen::sigmas(settings, m_imageWidth);
        std::array<TexturePtr, 3> levels;
        for (size_t i = 0; i < levels.size(); ++i)
            if (!(levels[i] = blur(s, sigmas[i])))
                return nullptr;
        const TexturePtr& out = m_targets.output;
        Floats<8> parameters{ColorEngine::sharpen::shaderParameters(settings)};
        parameters.p[7] = last;
        bind({s, levels[0], levels[1], levels[2], out});
        m_encoder->setValue(parameters, 5);
        m_encoder->setValue(m_frame, 6);
        dispatch(m_pipelines.sharpen);
        return out;
    }

    TexturePtr local(const TexturePtr& s, const LocalContrastSettings& settings, float last)
    {
        TexturePtr blurred = blur(s, ColorEngine::localContrast::sigma(m_imageWidth));
        if (!blurred)
            return nullptr;
        const TexturePtr& out = m_targets.output;
        Floats<ColorEngine::localContrast::kShaderParameterCount> parameters{
            ColorEngine::localContrast::shaderParameters(settings)};
        parameters.p[3] = last;
        bind({s, blurred, out});
        m_encoder->setValue(parameters, 3);
        m_encoder->setValue(m_frame, 4);
        dispatch(m_pipelines.local);
        return out;
    }

    // A horizontal pass into scratch, then a vertical pass blended with the segment result.
    TexturePtr denoise(const TexturePtr& s, const NoiseSettings& settings, float last)
    {
        TexturePtr guide = texture();
        if (!guide)
            return nullptr;
        using ColorEngine::noiseReduction::shaderParameters;
        const TexturePtr& scratch = m_targets.scratch;
        denoisePass(s, s, scratch, guide, {shaderParameters(settings, m_imageWidth, false, false)});
        denoisePass(scratch, s, m_targets.output, guide, {shaderParameters(settings, m_imageWidth, true, last == 1.0f)});
        return m_targets.output;
    }

    // The qualifier's key of every pixel of s, blurred when its finesse asks for it.
    Bracket keyMatte(const TexturePtr& s, const QualifierSettings& qualifier)
    {
        std::array<float, 12> parameters{};
        const std::array<double, 12> values = qualifier.shaderParameters();
        std::transform(values.begin(), values.end(), parameters.begin(), [](double v) { return float(v); });
        // A buffer: the interpreter's key function reads its values from global memory.
        auto buffer = m_pipelines.device->makeBuffer(parameters.data(), sizeof parameters);
        TexturePtr matte = texture();
        if (!buffer || !matte)
            return {};
        bind({s, matte});
        m_encoder->setBuffer(buffer, 0, 2);
        m_encoder->setValue(m_frame, 3);
        dispatch(m_pipelines.matte);
        if (qualifier.finesse) {
            const double sigma = qualifier.finesse->sigma(m_imageWidth);
            if (sigma > kMinimumMatteSigma)
                matte = blur(matte, sigma);
        }
        return Bracket{s, matte};
    }

    TexturePtr keyMix(const Bracket& bracket, const TexturePtr& s, const MatteFinesse& finesse, float last)
    {
        if (!bracket.source || !bracket.matte)
            return nullptr;
        const TexturePtr& out = m_targets.output;
        Floats<5> parameters{};
        const std::array<float, 4> f = finesse.shaderParameters();
        std::copy(f.begin(), f.end(), parameters.p.begin());
        parameters.p[4] = last;
        bind({bracket.source, s, bracket.matte, out});
        m_encoder->setValue(parameters, 4);
        m_encoder->setValue(m_frame, 5);
        dispatch(m_pipelines.keyMix);
        return out;
    }

private:
    TexturePtr texture() { return makeTexture(*m_pipelines.device, m_frame); }

    void bind(std::initializer_list<TexturePtr> textures)
    {
        unsigned index = 0;
        for (const TexturePtr& t : textures)
            m_encoder->setTexture(t, index++);
    }

    void blurPass(const TexturePtr& in, const TexturePtr& out, const std::shared_ptr<Buffer>& weights, uint32_t radius,
                  uint32_t direction)
    {
        bind({in, out});
        m_encoder->setBuffer(weights, 0, 2);
        m_encoder->setValue(BlurShape{radius, direction}, 3);
        m_encoder->setValue(m_frame, 4);
        dispatch(m_pipelines.blur);
    }

    void denoisePass(const TexturePtr& picture, const TexturePtr& unfiltered, const TexturePtr& out,
                     const TexturePtr& guide, const Floats<10>& parameters)
    {
        bind({picture, guide});
        m_encoder->setValue(parameters, 2);
        m_encoder->setValue(m_frame, 3);
        dispatch(m_pipelines.denoiseGuide);
        bind({picture, unfiltered, out, guide});
        m_encoder->setValue(parameters, 4);
        m_encoder->setValue(m_frame, 5);
        dispatch(m_pipelines.denoise);
    }

    const Pipelines& m_pipelines;
    std::shared_ptr<ComputeCommandEncoder> m_encoder;
    Frame m_frame;
    int m_imageWidth;
    Targets m_targets;
};

} // namespace

int margin(std::span<const GPUProgram::SpatialMark> marks, int width)
{
    int total = 0;
    for (const GPUProgram::SpatialMark& mark : marks)
        total += mark.margin(width);
    return total;
}

std::optional<Encoded> encode(platform::gpu::CommandBuffer& commandBuffer, const Pipelines& pipelines,
                              const TexturePtr& input, const std::shared_ptr<Buffer>& program,
                              std::span<const GPUProgram::SpatialMark> marks, const std::shared_ptr<Buffer>& tables,
                              const TexturePtr& gamut, int imageWidth, PixelFormat format, std::optional<Place> place)
{
    const std::optional<int32_t> code = formatCode(format);
    if (marks.empty() || !input || !program || !tables || !gamut || !code)
        return std::nullopt;
    const int width = int(input->width());
    const int height = int(input->height());
    const Place where = place.value_or(Place{0, 0, 1, 1, float(width), float(height)});

    TexturePtr current = input;
    int start = 0;
    uint32_t first = 1;
    Bracket bracket;
    for (size_t i = 0; i < marks.size(); ++i) {
        const GPUProgram::SpatialMark& mark = marks[i];
        const std::optional<int32_t> inputCode = formatCode(current->format());
        // A segment must start inside the op list.
        if (!inputCode || start < 0 || size_t(start) * sizeof(float) >= program->length())
            return std::nullopt;
        const Frame frame{width, height, *code, *inputCode};
        MarkPasses::Targets targets{makeTexture(*pipelines.device, frame), makeTexture(*pipelines.device, frame),
                                    makeTexture(*pipelines.device, frame)};
        if (!targets.segment || !targets.scratch || !targets.output)
            return std::nullopt;
        auto encoder = commandBuffer.makeComputeCommandEncoder();
        if (!encoder)
            return std::nullopt;
        MarkPasses passes(pipelines, encoder, frame, imageWidth, std::move(targets));
        passes.segment(current, program, start, tables, gamut, first, where);
        const TexturePtr& s = passes.segmentResult();
        const float last = i + 1 == marks.size() ? 1.0f : 0.0f;
        const TexturePtr result = std::visit(
            Overloaded{
                [&](const SharpenSettings& settings) { return passes.sharpen(s, settings, last); },
                [&](const LocalContrastSettings& settings) { return passes.local(s, settings, last); },
                [&](const NoiseSettings& settings) { return passes.denoise(s, settings, last); },
                [&](const QualifierSettings& qualifier) {
                    bracket = passes.keyMatte(s, qualifier);
                    return s;
                },
                [&](const MatteFinesse& finesse) {
                    const TexturePtr mixed = passes.keyMix(bracket, s, finesse, last);
                    bracket = {};
                    return mixed;
                },
            },
            mark.kind);
        encoder->endEncoding();
        if (!result)
            return std::nullopt;
        current = result;
        start = mark.resume;
        first = 0;
    }
    return Encoded{current, start};
}

} // namespace SpatialPasses
