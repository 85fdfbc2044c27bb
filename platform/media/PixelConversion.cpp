#include "platform/media/PixelConversion.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "platform/threads/ConcurrentPerform.hpp"

namespace platform::media::pixels {
namespace {

constexpr int kMaxSide = 16384;
// Large pictures are converted in bands of about this many pixels.
constexpr int kPixelsPerBand = 128 * 1024;
// "HD and larger" for pictures without a matrix tag.
constexpr int kHdWidth = 1280;
constexpr int kHdHeight = 720;

enum class Model { yuv, ycgco, rgb, gray };

// How one component's code values become a float: value = (code - offset) * scale.
struct Normaliser {
    float offset = 0.0f;
    float scale = 1.0f;
};

Normaliser normaliser(int depth, bool fullRange, bool luma, Model model)
{
    const double maximum = std::ldexp(1.0, depth) - 1.0;
    if (model == Model::rgb)
        return {0.0f, static_cast<float>(1.0 / maximum)};
    const double unit = std::ldexp(1.0, depth - 8); // one 8-bit step at this depth
    if (fullRange)
        return {luma ? 0.0f : static_cast<float>(std::ldexp(1.0, depth - 1)), static_cast<float>(1.0 / maximum)};
    return luma ? Normaliser{static_cast<float>(16.0 * unit), static_cast<float>(1.0 / (219.0 * unit))}
                : Normaliser{static_cast<float>(128.0 * unit), static_cast<float>(1.0 / (224.0 * unit))};
}

// Reads `count` code values of one component from row `row` of its plane (chroma rows and
// columns are in the chroma plane's units).
void readRow(const AVFrame& frame, const AVPixFmtDescriptor& format, int component, int row, int count,
             std::vector<std::uint32_t>& out)
{
    out.resize(static_cast<std::size_t>(count));
    const AVComponentDescriptor& c = format.comp[component];
    const std::uint8_t* line = frame.data[c.plane] + static_cast<std::ptrdiff_t>(row) * frame.linesize[c.plane];
    // Byte-aligned 8-bit samples and 16-bit little-endian words are read directly; any other
    // packing goes through FFmpeg's generic reader.
    const bool direct = std::endian::native == std::endian::little && !(format.flags & AV_PIX_FMT_FLAG_BE) &&
        !(format.flags & AV_PIX_FMT_FLAG_BITSTREAM);
    if (direct && c.shift == 0 && c.depth == 8) {
        const std::uint8_t* p = line + c.offset;
        if (c.step == 1) { // planar: a loop the compiler widens a vector at a time
            std::copy(p, p + count, out.begin());
            return;
        }
        for (int x = 0; x < count; ++x)
            out[x] = p[static_cast<std::ptrdiff_t>(x) * c.step];
        return;
    }
    if (direct && c.depth > 8 && c.shift + c.depth <= 16 && c.step % 2 == 0 && c.offset % 2 == 0) {
        const std::uint8_t* p = line + c.offset;
        const std::uint32_t mask = (1u << c.depth) - 1u;
        if (c.step == 2) { // planar words: a constant stride the compiler can widen
            for (int x = 0; x < count; ++x) {
                std::uint16_t word = 0;
                std::memcpy(&word, p + static_cast<std::ptrdiff_t>(x) * 2, sizeof(word));
                out[x] = (static_cast<std::uint32_t>(word) >> c.shift) & mask;
            }
            return;
        }
        for (int x = 0; x < count; ++x) {
            std::uint16_t word = 0;
            std::memcpy(&word, p + static_cast<std::ptrdiff_t>(x) * c.step, sizeof(word));
            out[x] = (static_cast<std::uint32_t>(word) >> c.shift) & mask;
        }
        return;
    }
    const std::uint8_t* planes[4] = {frame.data[0], frame.data[1], frame.data[2], frame.data[3]};
    av_read_image_line2(out.data(), planes, frame.linesize, &format, 0, row, component, count, 0, 4);
}

Model modelOf(const AVPixFmtDescriptor& format, MatrixCoefficients matrix)
{
    if (format.flags & AV_PIX_FMT_FLAG_RGB)
        return Model::rgb;
    if (format.nb_components <= 2)
        return Model::gray;
    // The identity matrix needs a sample of each plane at every pixel; subsampled planes
    // tagged with it are damaged tags, read as YUV.
    if (matrix == MatrixCoefficients::rgb)
        return format.log2_chroma_w == 0 && format.log2_chroma_h == 0 ? Model::rgb : Model::yuv;
    return matrix == MatrixCoefficients::ycgco ? Model::ycgco : Model::yuv;
}

bool readable(const AVPixFmtDescriptor& format)
{
    const auto unsupported =
        AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BAYER | AV_PIX_FMT_FLAG_FLOAT;
    if (format.flags & unsupported)
        return false;
    for (int c = 0; c < format.nb_components; ++c)
        if (format.comp[c].depth <= 0 || format.comp[c].depth > 16)
            return false;
    return format.nb_components > 0;
}

// The file's own tags first, as its format description states them; the decoder's reading of
// the bitstream where the file says nothing.
MatrixCoefficients matrixOf(const AVFrame& frame, const ColorTags& fileTags)
{
    const auto stated = [](MatrixCoefficients m) {
        return m != MatrixCoefficients::unspecified && static_cast<int>(m) != 3;
    };
    if (stated(fileTags.matrix))
        return fileTags.matrix;
    return static_cast<MatrixCoefficients>(frame.colorspace);
}

bool fullRangeOf(const AVFrame& frame, const ColorTags& fileTags, const AVPixFmtDescriptor& format)
{
    // The deprecated "j" formats are full range by definition.
    if (std::string_view(format.name).starts_with("yuvj"))
        return true;
    if (fileTags.fullRange)
        return *fileTags.fullRange;
    return frame.color_range == AVCOL_RANGE_JPEG;
}

// Runs convert(first, end) over bands of rows, on the usable cores for large pictures. Bands are
// handed out as threads come free, so a core shared with the decoder does not hold up the rest.
template<typename Convert> void inBands(int height, int width, const Convert& convert)
{
    const int bands = std::clamp(width * height / kPixelsPerBand, 1, height);
    if (bands == 1) {
        convert(0, height);
        return;
    }
    const int rowsPerBand = (height + bands - 1) / bands;
    platform::threads::concurrentPerform(static_cast<std::size_t>(bands), [&](std::size_t band) {
        const int first = std::min(height, static_cast<int>(band) * rowsPerBand);
        convert(first, std::min(height, first + rowsPerBand));
    });
}

// Where a picture's chroma samples sit: every 2^shift pixels, either on the first pixel they
// cover (co-sited) or in the middle of them.
struct ChromaSiting {
    int shiftW = 0;
    int shiftH = 0;
    bool centredW = false;
    bool centredH = true;
};

ChromaSiting sitingOf(const AVFrame& frame, const AVPixFmtDescriptor& format, Model model)
{
    ChromaSiting siting;
    if (model != Model::yuv && model != Model::ycgco)
        return siting;
    siting.shiftW = format.log2_chroma_w;
    siting.shiftH = format.log2_chroma_h;
    switch (frame.chroma_location) {
    case AVCHROMA_LOC_CENTER: siting.centredW = true; break;
    case AVCHROMA_LOC_TOP:
        siting.centredW = true;
        siting.centredH = false;
        break;
    case AVCHROMA_LOC_TOPLEFT: siting.centredH = false; break;
    default: // left, the usual video siting, also when unspecified
        break;
    }
    return siting;
}

// Linear interpolation between two neighbouring samples.
struct Tap {
    int first = 0;
    int second = 0;
    float weight = 0.0f; // of the second
};

Tap tapAt(int pixel, int shift, bool centred, int samples)
{
    const double scale = std::ldexp(1.0, -shift);
    const double position = centred ? (pixel + 0.5) * scale - 0.5 : pixel * scale;
    const double base = std::floor(position);
    Tap tap;
    tap.first = std::clamp(static_cast<int>(base), 0, samples - 1);
    tap.second = std::min(tap.first + 1, samples - 1);
    tap.weight = position < 0.0 ? 0.0f : static_cast<float>(position - base);
    return tap;
}

// Everything about a picture's layout that is the same for all its rows.
struct Layout {
    Model model = Model::yuv;
    bool alpha = false;
    int alphaComponent = 3;
    int colourComponents = 3;
    // Components that hold red, green and blue; YUV planes under the identity matrix hold G, B, R.
    std::array<int, 3> rgbComponents = {0, 1, 2};
    std::array<Normaliser, 3> norm{};
    float alphaScale = 1.0f;
    float crToR = 0.0f, cbToB = 0.0f, cbToG = 0.0f, crToG = 0.0f;
    ChromaSiting siting;
    int chromaWidth = 0;
    int chromaHeight = 0;
    std::vector<Tap> columns; // chroma taps of each pixel column
};

Layout layoutOf(const AVFrame& frame, const AVPixFmtDescriptor& format, const ColorTags& fileTags)
{
    Layout layout;
    const MatrixCoefficients matrix = matrixOf(frame, fileTags);
    layout.model = modelOf(format, matrix);
    const bool fullRange = fullRangeOf(frame, fileTags, format);
    layout.alpha = format.flags & AV_PIX_FMT_FLAG_ALPHA;
    layout.alphaComponent = format.nb_components - 1;
    layout.colourComponents = layout.model == Model::gray ? 1 : 3;
    if (layout.model == Model::rgb && !(format.flags & AV_PIX_FMT_FLAG_RGB))
        layout.rgbComponents = {2, 0, 1};
    for (int c = 0; c < layout.colourComponents; ++c)
        layout.norm[c] = normaliser(format.comp[c].depth, fullRange, c == 0, layout.model);
    if (layout.alpha)
        layout.alphaScale = static_cast<float>(1.0 / (std::ldexp(1.0, format.comp[layout.alphaComponent].depth) - 1.0));
    const LumaWeights weights = lumaWeights(matrix, frame.width, frame.height);
    const auto kr = static_cast<float>(weights.kr);
    const auto kb = static_cast<float>(weights.kb);
    const float kg = 1.0f - kr - kb;
    layout.crToR = 2.0f * (1.0f - kr);
    layout.cbToB = 2.0f * (1.0f - kb);
    layout.cbToG = layout.cbToB * kb / kg;
    layout.crToG = layout.crToR * kr / kg;
    layout.siting = sitingOf(frame, format, layout.model);
    layout.chromaWidth = -((-frame.width) >> layout.siting.shiftW);
    layout.chromaHeight = -((-frame.height) >> layout.siting.shiftH);
    layout.columns.resize(static_cast<std::size_t>(frame.width));
    for (int x = 0; x < frame.width; ++x)
        layout.columns[x] = tapAt(x, layout.siting.shiftW, layout.siting.centredW, layout.chromaWidth);
    return layout;
}

using Float4 = float __attribute__((vector_size(16)));

// Pictures are far larger than the caches: stores that bypass them need not read each line of
// the destination first, which halves the memory traffic of a conversion.
void storePixel(float* out, const Float4& pixel)
{
#if defined(__SSE2__)
    if ((reinterpret_cast<std::uintptr_t>(out) & 15) == 0) {
        _mm_stream_ps(out, pixel);
        return;
    }
#endif
    std::memcpy(out, &pixel, sizeof pixel);
}

// Makes the bypassing stores of this thread visible before the picture is handed on.
void finishStores()
{
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

// Converts rows of one picture; one per thread.
class RowConverter {
public:
    RowConverter(const AVFrame& frame, const AVPixFmtDescriptor& format, const Layout& layout)
        : m_frame(frame), m_format(format), m_layout(layout)
    {
    }

    void convert(int y, float* out)
    {
        const Layout& l = m_layout;
        const int width = m_frame.width;
        const bool subsampled = l.model == Model::yuv || l.model == Model::ycgco;
        if (l.model == Model::rgb) {
            for (int c = 0; c < 3; ++c)
                readRow(m_frame, m_format, l.rgbComponents[c], y, width, m_codes[c]);
        } else {
            readRow(m_frame, m_format, 0, y, width, m_codes[0]);
        }
        if (subsampled) {
            chromaRow(1, y, m_u);
            chromaRow(2, y, m_v);
        }
        if (l.alpha)
            readRow(m_frame, m_format, l.alphaComponent, y, width, m_codes[3]);
        if (l.model == Model::yuv && !l.alpha)
            combineOpaqueYuv(out);
        else if (l.alpha)
            combine<true>(out);
        else
            combine<false>(out);
    }

private:
    template<bool alpha> void combine(float* out) const
    {
        const Layout& l = m_layout;
        for (int x = 0; x < m_frame.width; ++x, out += 4) {
            const float a = alpha ? static_cast<float>(m_codes[3][x]) * l.alphaScale : 1.0f;
            const float v0 = normalised(0, m_codes[0][x]);
            float r = v0, g = v0, b = v0;
            if (l.model == Model::rgb) {
                g = normalised(1, m_codes[1][x]);
                b = normalised(2, m_codes[2][x]);
            } else if (l.model == Model::ycgco) {
                r = v0 - m_u[x] + m_v[x];
                g = v0 + m_u[x];
                b = v0 - m_u[x] - m_v[x];
            } else if (l.model == Model::yuv) {
                r = v0 + l.crToR * m_v[x];
                g = v0 - l.cbToG * m_u[x] - l.crToG * m_v[x];
                b = v0 + l.cbToB * m_u[x];
            }
            out[0] = r * a;
            out[1] = g * a;
            out[2] = b * a;
            out[3] = a;
        }
    }

    // The common case, a pixel at a time in one four-lane vector: RGBA = Y (1, 1, 1, 0) +
    // U (0, -cbToG, cbToB, 0) + V (crToR, -crToG, 0, 0) + (0, 0, 0, 1). The zero terms add
    // nothing, so the values are those of the scalar formulas.
    void combineOpaqueYuv(float* out) const
    {
        const Layout& l = m_layout;
        const Normaliser& n = l.norm[0];
        const Float4 fromY = {1.0f, 1.0f, 1.0f, 0.0f};
        const Float4 fromU = {0.0f, -l.cbToG, l.cbToB, 0.0f};
        const Float4 fromV = {l.crToR, -l.crToG, 0.0f, 0.0f};
        const Float4 opaque = {0.0f, 0.0f, 0.0f, 1.0f};
        const std::uint32_t* codes = m_codes[0].data();
        const float* u = m_u.data();
        const float* v = m_v.data();
        int x = 0;
#if defined(__SSE2__)
        // Four pixels at a time as planes, turned into pixels by a transpose; each lane sees
        // the operations of the formula above with its zero terms left out.
        if ((reinterpret_cast<std::uintptr_t>(out) & 15) == 0) {
            const __m128 offset = _mm_set1_ps(n.offset);
            const __m128 scale = _mm_set1_ps(n.scale);
            const __m128 crToR = _mm_set1_ps(l.crToR);
            const __m128 cbToG = _mm_set1_ps(l.cbToG);
            const __m128 crToG = _mm_set1_ps(l.crToG);
            const __m128 cbToB = _mm_set1_ps(l.cbToB);
            for (; x + 4 <= m_frame.width; x += 4, out += 16) {
                const __m128i code = _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes + x));
                const __m128 luma = _mm_mul_ps(_mm_sub_ps(_mm_cvtepi32_ps(code), offset), scale);
                const __m128 cb = _mm_loadu_ps(u + x);
                const __m128 cr = _mm_loadu_ps(v + x);
                __m128 r = _mm_add_ps(luma, _mm_mul_ps(cr, crToR));
                __m128 g = _mm_sub_ps(_mm_sub_ps(luma, _mm_mul_ps(cb, cbToG)), _mm_mul_ps(cr, crToG));
                __m128 b = _mm_add_ps(luma, _mm_mul_ps(cb, cbToB));
                __m128 a = _mm_set1_ps(1.0f);
                _MM_TRANSPOSE4_PS(r, g, b, a);
                _mm_stream_ps(out, r);
                _mm_stream_ps(out + 4, g);
                _mm_stream_ps(out + 8, b);
                _mm_stream_ps(out + 12, a);
            }
        }
#endif
        for (; x < m_frame.width; ++x, out += 4) {
            const float y = (static_cast<float>(codes[x]) - n.offset) * n.scale;
            const Float4 pixel = ((y * fromY + u[x] * fromU) + v[x] * fromV) + opaque;
            storePixel(out, pixel);
        }
    }

    float normalised(int component, std::uint32_t code) const
    {
        const Normaliser& n = m_layout.norm[component];
        return (static_cast<float>(code) - n.offset) * n.scale;
    }

    // One chroma component at full width for pixel row y, interpolated between its samples.
    void chromaRow(int component, int y, std::vector<float>& out)
    {
        const Layout& l = m_layout;
        const Tap rows = tapAt(y, l.siting.shiftH, l.siting.centredH, l.chromaHeight);
        readRow(m_frame, m_format, component, rows.first, l.chromaWidth, m_near);
        if (rows.weight > 0.0f && rows.second != rows.first)
            readRow(m_frame, m_format, component, rows.second, l.chromaWidth, m_far);
        m_line.resize(static_cast<std::size_t>(l.chromaWidth));
        const bool blend = rows.weight > 0.0f && rows.second != rows.first;
        for (int i = 0; i < l.chromaWidth; ++i) {
            const float nearValue = normalised(component, m_near[i]);
            m_line[i] = blend ? nearValue + (normalised(component, m_far[i]) - nearValue) * rows.weight : nearValue;
        }
        out.resize(static_cast<std::size_t>(m_frame.width));
        if (l.siting.shiftW == 1 && !l.siting.centredW)
            upsampleCosited(out.data());
        else
            for (int x = 0; x < m_frame.width; ++x) {
                const Tap& t = l.columns[x];
                out[x] = m_line[t.first] + (m_line[t.second] - m_line[t.first]) * t.weight;
            }
    }

    // Half-width chroma on the even columns: even pixels take their sample, odd ones the mean
    // of both neighbours (the taps' weights 0 and 0.5, with the same arithmetic).
    void upsampleCosited(float* out) const
    {
        const int width = m_frame.width;
        const int last = m_layout.chromaWidth - 1;
        const float* line = m_line.data();
        // Pairs whose right neighbour exists, then the last pair (or pixel), which repeats the last sample.
        const int pairs = std::min(width / 2, last);
        int i = 0;
#if defined(__SSE2__)
        // Four pairs at a time; the fourth reads the sample right of it, which exists below pairs.
        const __m128 half = _mm_set1_ps(0.5f);
        for (; i + 4 <= pairs; i += 4) {
            const __m128 even = _mm_loadu_ps(line + i);
            const __m128 right = _mm_loadu_ps(line + i + 1);
            const __m128 odd = _mm_add_ps(even, _mm_mul_ps(_mm_sub_ps(right, even), half));
            _mm_storeu_ps(out + 2 * i, _mm_unpacklo_ps(even, odd));
            _mm_storeu_ps(out + 2 * i + 4, _mm_unpackhi_ps(even, odd));
        }
#endif
        for (; i < pairs; ++i) {
            out[2 * i] = line[i];
            out[2 * i + 1] = line[i] + (line[i + 1] - line[i]) * 0.5f;
        }
        for (int x = 2 * pairs; x < width; ++x) {
            const int sample = std::min(x >> 1, last);
            const float next = line[std::min(sample + 1, last)];
            out[x] = x % 2 == 0 ? line[sample] : line[sample] + (next - line[sample]) * 0.5f;
        }
    }

    const AVFrame& m_frame;
    const AVPixFmtDescriptor& m_format;
    const Layout& m_layout;
    std::array<std::vector<std::uint32_t>, 4> m_codes;
    std::vector<std::uint32_t> m_near;
    std::vector<std::uint32_t> m_far;
    std::vector<float> m_line;
    std::vector<float> m_u;
    std::vector<float> m_v;
};

// Formats read component by component: planar, packed and semi-planar YUV, RGB and grey up to
// 16 bits per component. Chroma is interpolated linearly from its samples' sites.
// Every pixel is written, so storage of the right size is kept as it is instead of cleared.
void convertDirect(const AVFrame& frame, const AVPixFmtDescriptor& format, const ColorTags& fileTags, Image& image)
{
    const Layout layout = layoutOf(frame, format, fileTags);
    image.width = frame.width;
    image.height = frame.height;
    image.rgba.resize(static_cast<std::size_t>(frame.width) * frame.height * 4);
    inBands(frame.height, frame.width, [&](int firstRow, int endRow) {
        RowConverter converter(frame, format, layout);
        for (int y = firstRow; y < endRow; ++y)
            converter.convert(y, image.rgba.data() + static_cast<std::size_t>(y) * frame.width * 4);
        finishStores();
    });
}

// 32-bit float components, planar or packed, in either byte order.
bool singleFloat(const AVPixFmtDescriptor& format)
{
    if (!(format.flags & AV_PIX_FMT_FLAG_FLOAT) || (format.flags & AV_PIX_FMT_FLAG_BITSTREAM))
        return false;
    const bool colour = (format.flags & AV_PIX_FMT_FLAG_RGB) || format.nb_components <= 2;
    for (int c = 0; c < format.nb_components; ++c)
        if (format.comp[c].depth != 32 || format.comp[c].shift != 0)
            return false;
    return colour && format.nb_components > 0;
}

// Float pictures are scene values: read as they are, above 1 and below 0 included.
Image convertFloat(const AVFrame& frame, const AVPixFmtDescriptor& format)
{
    const bool swap = (format.flags & AV_PIX_FMT_FLAG_BE) ? std::endian::native == std::endian::little
                                                          : std::endian::native == std::endian::big;
    const bool alpha = format.flags & AV_PIX_FMT_FLAG_ALPHA;
    const bool gray = format.nb_components <= 2;
    const auto sample = [&](int component, int x, int y) {
        const AVComponentDescriptor& c = format.comp[component];
        const std::uint8_t* at = frame.data[c.plane] + static_cast<std::ptrdiff_t>(y) * frame.linesize[c.plane] +
            c.offset + static_cast<std::ptrdiff_t>(x) * c.step;
        std::uint32_t bits = 0;
        std::memcpy(&bits, at, sizeof bits);
        if (swap)
            bits = __builtin_bswap32(bits);
        return std::bit_cast<float>(bits);
    };
    Image image;
    image.width = frame.width;
    image.height = frame.height;
    image.rgba.resize(static_cast<std::size_t>(frame.width) * frame.height * 4);
    float* out = image.rgba.data();
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x, out += 4) {
            const float a = alpha ? sample(format.nb_components - 1, x, y) : 1.0f;
            const float r = sample(0, x, y);
            const float g = gray ? r : sample(1, x, y);
            const float b = gray ? r : sample(2, x, y);
            out[0] = r * a;
            out[1] = g * a;
            out[2] = b * a;
            out[3] = a;
        }
    }
    return image;
}

struct ScalerFreer {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};

// Palette and Bayer formats (and half floats) go through swscale into 16-bit RGBA.
std::optional<Image> convertThroughScaler(const AVFrame& frame)
{
    const AVPixelFormat target = AV_PIX_FMT_RGBA64LE;
    std::unique_ptr<SwsContext, ScalerFreer> scaler(
        sws_getContext(frame.width, frame.height, static_cast<AVPixelFormat>(frame.format), frame.width, frame.height,
                       target, SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr));
    if (!scaler)
        return std::nullopt;
    std::uint8_t* planes[4] = {};
    int strides[4] = {};
    if (av_image_alloc(planes, strides, frame.width, frame.height, target, 32) < 0)
        return std::nullopt;
    std::unique_ptr<std::uint8_t, void (*)(std::uint8_t*)> buffer(planes[0], [](std::uint8_t* p) { av_free(p); });
    sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, planes, strides);

    Image image;
    image.width = frame.width;
    image.height = frame.height;
    image.rgba.resize(static_cast<std::size_t>(frame.width) * frame.height * 4);
    for (int y = 0; y < frame.height; ++y) {
        float* out = image.rgba.data() + static_cast<std::size_t>(y) * frame.width * 4;
        for (int x = 0; x < frame.width; ++x, out += 4) {
            float rgba[4] = {};
            for (int c = 0; c < 4; ++c) {
                std::uint16_t word = 0;
                std::memcpy(&word, planes[0] + static_cast<std::ptrdiff_t>(y) * strides[0] + x * 8 + c * 2, 2);
                rgba[c] = static_cast<float>(word) / 65535.0f;
            }
            for (int c = 0; c < 3; ++c)
                out[c] = rgba[c] * rgba[3];
            out[3] = rgba[3];
        }
    }
    return image;
}

} // namespace

LumaWeights lumaWeights(MatrixCoefficients matrix, int width, int height)
{
    switch (matrix) {
    case MatrixCoefficients::bt709: return {0.2126, 0.0722};
    case MatrixCoefficients::fcc: return {0.30, 0.11};
    case MatrixCoefficients::bt470bg:
    case MatrixCoefficients::smpte170m: return {0.299, 0.114};
    case MatrixCoefficients::smpte240m: return {0.212, 0.087};
    case MatrixCoefficients::bt2020ncl:
    case MatrixCoefficients::bt2020cl: return {0.2627, 0.0593};
    default: break;
    }
    const bool hd = width >= kHdWidth || height >= kHdHeight;
    return hd ? LumaWeights{0.2126, 0.0722} : LumaWeights{0.299, 0.114};
}

bool toImage(const AVFrame& frame, const ColorTags& fileTags, double pixelAspect, Image& image)
{
    const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    if (!format || !frame.data[0] || frame.width <= 0 || frame.height <= 0 || frame.width > kMaxSide ||
        frame.height > kMaxSide)
        return false;
    for (int c = 0; c < format->nb_components; ++c)
        if (!frame.data[format->comp[c].plane])
            return false;
    if (readable(*format)) {
        convertDirect(frame, *format, fileTags, image);
    } else if (singleFloat(*format)) {
        image = convertFloat(frame, *format);
    } else if (std::optional<Image> scaled;
               !(format->flags & AV_PIX_FMT_FLAG_HWACCEL) && (scaled = convertThroughScaler(frame))) {
        image = std::move(*scaled);
    } else {
        return false;
    }
    const AVRational aspect = frame.sample_aspect_ratio;
    image.pixelAspect = aspect.num > 0 && aspect.den > 0 ? av_q2d(aspect) : pixelAspect;
    return true;
}

std::optional<Image> toImage(const AVFrame& frame, const ColorTags& fileTags, double pixelAspect)
{
    Image image;
    if (!toImage(frame, fileTags, pixelAspect, image))
        return std::nullopt;
    return image;
}

} // namespace platform::media::pixels
