#include "core/engine/SpatialPasses.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <variant>
#include <vector>

#include "core/engine/GaussianBlur.hpp"
#include "core/engine/LocalContrast.hpp"
#include "core/engine/NoiseReduction.hpp"
#include "core/engine/Sharpen.hpp"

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

using Frame = kernel::SpatialFrame;

std::optional<int32_t> formatCode(PixelFormat format)
{
    if (format == PixelFormat::rgba32Float)
        return 0;
    if (format == PixelFormat::rgba16Float)
        return 1;
    return std::nullopt;
}

template<class... F> struct Overloaded : F... {
    using F::operator()...;
};
template<class... F> Overloaded(F...) -> Overloaded<F...>;

// A private texture of the frame's size and format; nullptr when it cannot be made. Every pass
// writes each texel of its output before any pass reads it, so its first contents do not matter.
TexturePtr makeTexture(platform::gpu::Device& device, const Frame& frame)
{
    const PixelFormat format = frame.format == 1 ? PixelFormat::rgba16Float : PixelFormat::rgba32Float;
    platform::gpu::TextureDescriptor descriptor = platform::gpu::TextureDescriptor::texture2D(
        format, size_t(frame.width), size_t(frame.height), platform::gpu::StorageMode::privateStorage);
    descriptor.zeroed = false;
    return device.makeTexture(descriptor);
}

// The bracket opened by a keyMatte mark: the picture at its start and its matte.
struct Bracket {
    TexturePtr source;
    TexturePtr matte;
};

// The intermediate textures of one encode, all of the frame's size and format. The command buffer
// runs its dispatches in order, so a texture whose last reader is recorded can take the next
// output: a spatial grade needs a handful of textures instead of a few per pass (each one a
// frame-sized buffer to zero).
class Textures {
public:
    Textures(platform::gpu::Device& device, const Frame& frame) : m_device(device), m_frame(frame) { }

    // A texture no recorded dispatch still needs; nullptr when it cannot be made.
    TexturePtr take()
    {
        if (!m_free.empty()) {
            TexturePtr t = std::move(m_free.back());
            m_free.pop_back();
            return t;
        }
        TexturePtr made = makeTexture(m_device, m_frame);
        if (made)
            m_all.push_back(made);
        return made;
    }

    // Back for reuse: nothing recorded after this reads it.
    void give(const TexturePtr& t)
    {
        if (t && std::find(m_free.begin(), m_free.end(), t) == m_free.end())
            m_free.push_back(t);
    }

    // After a mark: every texture of this encode but the live ones is free.
    void keepOnly(std::initializer_list<const TexturePtr*> live)
    {
        m_free.clear();
        for (const TexturePtr& t : m_all)
            if (std::none_of(live.begin(), live.end(), [&](const TexturePtr* l) { return *l == t; }))
                m_free.push_back(t);
    }

private:
    platform::gpu::Device& m_device;
    Frame m_frame;
    std::vector<TexturePtr> m_all;
    std::vector<TexturePtr> m_free;
};

// The one compute encoder of a mark, ended however the mark's encoding ends.
class MarkEncoder {
public:
    explicit MarkEncoder(platform::gpu::CommandBuffer& commands) : m_encoder(commands.makeComputeCommandEncoder()) { }
    ~MarkEncoder()
    {
        if (m_encoder)
            m_encoder->endEncoding();
    }
    MarkEncoder(const MarkEncoder&) = delete;
    MarkEncoder& operator=(const MarkEncoder&) = delete;

    ComputeCommandEncoder* get() const { return m_encoder.get(); }

private:
    std::shared_ptr<ComputeCommandEncoder> m_encoder;
};

// The passes of one mark, all through the mark's one encoder.
class MarkPasses {
public:
    // The segment result S and the pass output O of the mark.
    struct Targets {
        TexturePtr segment;
        TexturePtr output;
    };

    MarkPasses(const Pipelines& pipelines, ComputeCommandEncoder& encoder, Frame frame, int imageWidth, Targets targets,
               Textures& textures)
        : m_pipelines(pipelines), m_encoder(encoder), m_frame(frame), m_imageWidth(imageWidth),
          m_targets(std::move(targets)), m_textures(textures)
    {
    }

    const TexturePtr& segmentResult() const { return m_targets.segment; }

    // The op list from `start` over the whole input, into S.
    bool segment(const TexturePtr& input, const std::shared_ptr<Buffer>& program, int start,
                 const std::shared_ptr<Buffer>& tables, const TexturePtr& gamut, uint32_t first, const Place& place)
    {
        return dispatch(m_pipelines.segment, {input, m_targets.segment, gamut}, [&](ComputeCommandEncoder& e) {
            e.setBuffer(tables, 0, 3);
            e.setBuffer(program, size_t(start) * sizeof(float), 4);
            e.setValue(first, 5);
            e.setValue(place, 6);
            e.setValue(m_frame, 7);
            e.setValue(int32_t(gamut->width()), 8);
        });
    }

    // A Gaussian's weights w[0..r] in a buffer (nullptr when it cannot be made), and r.
    struct BlurWeights {
        std::shared_ptr<Buffer> buffer;
        uint32_t radius = 0;
    };

    BlurWeights blurWeights(double sigma) const
    {
        const std::vector<float> weights = ColorEngine::gaussianWeights(sigma);
        return {m_pipelines.device->makeBuffer(weights.data(), weights.size() * sizeof(float)),
                uint32_t(weights.size() - 1)};
    }

    // A separable Gaussian in two passes, rows then columns, through two fresh textures.
    TexturePtr blur(const TexturePtr& in, double sigma)
    {
        const BlurWeights weights = blurWeights(sigma);
        TexturePtr first = texture();
        TexturePtr second = texture();
        if (!weights.buffer || !first || !second)
            return nullptr;
        if (!blurPass(in, first, weights.buffer, weights.radius, 0) ||
            !blurPass(first, second, weights.buffer, weights.radius, 1))
            return nullptr;
        m_textures.give(first);
        return second;
    }

    TexturePtr sharpen(const TexturePtr& s, const SharpenSettings& settings, float last)
    {
        const std::array<double, 3> sigmas = ColorEngine::sharpen::sigmas(settings, m_imageWidth);
        kernel::SpatialSharpen parameters = ColorEngine::sharpen::shaderParameters(settings);
        parameters.last = last;
        const TexturePtr& out = m_targets.output;
        if (m_pipelines.fusedSharpen) {
            std::array<BlurWeights, 3> levels;
            for (size_t i = 0; i < levels.size(); ++i)
                if (!(levels[i] = blurWeights(sigmas[i])).buffer)
                    return nullptr;
            const bool done = dispatch(m_pipelines.fusedSharpen, {s, out}, [&](ComputeCommandEncoder& e) {
                for (unsigned i = 0; i < 3; ++i) {
                    e.setBuffer(levels[i].buffer, 0, 2 + i);
                    e.setValue(kernel::SpatialBlurShape{levels[i].radius, 0}, 5 + i);
                }
                e.setValue(parameters, 8);
                e.setValue(m_frame, 9);
            });
            return done ? out : nullptr;
        }
        std::array<TexturePtr, 3> levels;
        for (size_t i = 0; i < levels.size(); ++i)
            if (!(levels[i] = blur(s, sigmas[i])))
                return nullptr;
        const bool done =
            dispatch(m_pipelines.sharpen, {s, levels[0], levels[1], levels[2], out}, [&](ComputeCommandEncoder& e) {
                e.setValue(parameters, 5);
                e.setValue(m_frame, 6);
            });
        for (const TexturePtr& level : levels)
            m_textures.give(level);
        return done ? out : nullptr;
    }

    TexturePtr local(const TexturePtr& s, const LocalContrastSettings& settings, float last)
    {
        TexturePtr blurred = blur(s, ColorEngine::localContrast::sigma(m_imageWidth));
        if (!blurred)
            return nullptr;
        kernel::SpatialLocal parameters = ColorEngine::localContrast::shaderParameters(settings);
        parameters.last = last;
        const TexturePtr& out = m_targets.output;
        const bool done = dispatch(m_pipelines.local, {s, blurred, out}, [&](ComputeCommandEncoder& e) {
            e.setValue(parameters, 3);
            e.setValue(m_frame, 4);
        });
        m_textures.give(blurred);
        return done ? out : nullptr;
    }

    // A horizontal pass into scratch, then a vertical pass blended with the segment result.
    TexturePtr denoise(const TexturePtr& s, const NoiseSettings& settings, float last)
    {
        TexturePtr guide = texture();
        TexturePtr scratch = texture();
        if (!guide || !scratch)
            return nullptr;
        using ColorEngine::noiseReduction::shaderParameters;
        const TexturePtr& out = m_targets.output;
        const bool done = denoisePass(s, s, scratch, guide, shaderParameters(settings, m_imageWidth, false, false)) &&
            denoisePass(scratch, s, out, guide, shaderParameters(settings, m_imageWidth, true, last == 1.0f));
        m_textures.give(guide);
        m_textures.give(scratch);
        return done ? out : nullptr;
    }

    // The qualifier's key of every pixel of s, blurred when its finesse asks for it; nothing when
    // a dispatch cannot be encoded.
    std::optional<Bracket> keyMatte(const TexturePtr& s, const QualifierSettings& qualifier)
    {
        std::array<float, 12> parameters{};
        const std::array<double, 12> values = qualifier.shaderParameters();
        std::transform(values.begin(), values.end(), parameters.begin(), [](double v) { return float(v); });
        // A buffer: the interpreter's key function reads its values from global memory.
        auto buffer = m_pipelines.device->makeBuffer(parameters.data(), sizeof parameters);
        TexturePtr matte = texture();
        if (!buffer || !matte)
            return std::nullopt;
        if (!dispatch(m_pipelines.matte, {s, matte}, [&](ComputeCommandEncoder& e) {
                e.setBuffer(buffer, 0, 2);
                e.setValue(m_frame, 3);
            }))
            return std::nullopt;
        if (qualifier.finesse) {
            const double sigma = qualifier.finesse->sigma(m_imageWidth);
            if (sigma > kMinimumMatteSigma) {
                TexturePtr blurred = blur(matte, sigma);
                m_textures.give(matte);
                matte = std::move(blurred);
            }
        }
        return Bracket{s, matte};
    }

    TexturePtr keyMix(const Bracket& bracket, const TexturePtr& s, const MatteFinesse& finesse, float last)
    {
        if (!bracket.source || !bracket.matte)
            return nullptr;
        const std::array<float, 4> f = finesse.shaderParameters();
        const kernel::SpatialKeyMix parameters{f[0], f[1], f[2], f[3], last};
        const TexturePtr& out = m_targets.output;
        const bool done =
            dispatch(m_pipelines.keyMix, {bracket.source, s, bracket.matte, out}, [&](ComputeCommandEncoder& e) {
                e.setValue(parameters, 4);
                e.setValue(m_frame, 5);
            });
        return done ? out : nullptr;
    }

private:
    TexturePtr texture() { return m_textures.take(); }

    // One kernel over the frame: textures at positions 0, 1, ..., then the rest bound by `bind`.
    template<class Bind>
    bool dispatch(const std::shared_ptr<ComputePipelineState>& pipeline, std::initializer_list<TexturePtr> textures,
                  const Bind& bind)
    {
        m_encoder.setComputePipelineState(pipeline);
        unsigned index = 0;
        for (const TexturePtr& t : textures)
            m_encoder.setTexture(t, index++);
        bind(m_encoder);
        m_encoder.dispatchThreads({size_t(m_frame.width), size_t(m_frame.height), 1}, kThreadgroup);
        return true;
    }

    bool blurPass(const TexturePtr& in, const TexturePtr& out, const std::shared_ptr<Buffer>& weights, uint32_t radius,
                  uint32_t direction)
    {
        return dispatch(m_pipelines.blur, {in, out}, [&](ComputeCommandEncoder& e) {
            e.setBuffer(weights, 0, 2);
            e.setValue(kernel::SpatialBlurShape{radius, direction}, 3);
            e.setValue(m_frame, 4);
        });
    }

    bool denoisePass(const TexturePtr& picture, const TexturePtr& unfiltered, const TexturePtr& out,
                     const TexturePtr& guide, const kernel::SpatialNoise& parameters)
    {
        return dispatch(m_pipelines.denoiseGuide, {picture, guide},
                        [&](ComputeCommandEncoder& e) {
                            e.setValue(parameters, 2);
                            e.setValue(m_frame, 3);
                        }) &&
            dispatch(m_pipelines.denoise, {picture, unfiltered, out, guide}, [&](ComputeCommandEncoder& e) {
                   e.setValue(parameters, 4);
                   e.setValue(m_frame, 5);
               });
    }

    const Pipelines& m_pipelines;
    ComputeCommandEncoder& m_encoder;
    Frame m_frame;
    int m_imageWidth;
    Targets m_targets;
    Textures& m_textures;
};

} // namespace

int margin(std::span<const GPUProgram::SpatialMark> marks, int width)
{
    // A mark's margin may already be the largest int (a radius no picture can use): saturate.
    int64_t total = 0;
    for (const GPUProgram::SpatialMark& mark : marks)
        total = std::min<int64_t>(total + mark.margin(width), std::numeric_limits<int>::max());
    return int(total);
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
    Textures textures(*pipelines.device, Frame{width, height, *code, *code});
    for (size_t i = 0; i < marks.size(); ++i) {
        const GPUProgram::SpatialMark& mark = marks[i];
        const std::optional<int32_t> inputCode = formatCode(current->format());
        // A segment must start inside the op list.
        if (!inputCode || start < 0 || size_t(start) * sizeof(float) >= program->length())
            return std::nullopt;
        const Frame frame{width, height, *code, *inputCode};
        MarkPasses::Targets targets{textures.take(), textures.take()};
        if (!targets.segment || !targets.output)
            return std::nullopt;
        const MarkEncoder encoder(commandBuffer);
        if (!encoder.get())
            return std::nullopt;
        MarkPasses passes(pipelines, *encoder.get(), frame, imageWidth, std::move(targets), textures);
        if (!passes.segment(current, program, start, tables, gamut, first, where))
            return std::nullopt;
        const TexturePtr& s = passes.segmentResult();
        const float last = i + 1 == marks.size() ? 1.0f : 0.0f;
        const TexturePtr result =
            std::visit(Overloaded{
                           [&](const SharpenSettings& settings) { return passes.sharpen(s, settings, last); },
                           [&](const LocalContrastSettings& settings) { return passes.local(s, settings, last); },
                           [&](const NoiseSettings& settings) { return passes.denoise(s, settings, last); },
                           [&](const QualifierSettings& qualifier) {
                               const std::optional<Bracket> opened = passes.keyMatte(s, qualifier);
                               bracket = opened.value_or(Bracket{});
                               return opened ? s : nullptr;
                           },
                           [&](const MatteFinesse& finesse) {
                               const TexturePtr mixed = passes.keyMix(bracket, s, finesse, last);
                               bracket = {};
                               return mixed;
                           },
                       },
                       mark.kind);
        if (!result)
            return std::nullopt;
        current = result;
        start = mark.resume;
        first = 0;
        textures.keepOnly({&current, &bracket.source, &bracket.matte});
    }
    return Encoded{current, start};
}

} // namespace SpatialPasses
