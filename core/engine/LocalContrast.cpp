/*
 * Changes each pixel by its own luma and a blurred luma around it. apply blurs the picture once,
 * builds one Shape from the settings and passes both to the inner combine, which encodes the
 * colour unless it is log encoded, bends it with the two curves, adds mid detail and decodes
 * again. shaderParameters hands the GPU the same interpolated curves, because both routes get them
 * from shadowCurve and highlightCurve.
 */
#include "core/engine/LocalContrast.hpp"

#include <algorithm>
#include <cmath>

#include "core/engine/GaussianBlur.hpp"
#include "core/engine/PictureRows.hpp"
#include "core/engine/SpatialMaths.hpp"

namespace ColorEngine::localContrast {

namespace {

constexpr float kEncodePower = 0.41666666f;
constexpr float kDecodePower = 2.4f;
// lookup reads a sample and its successor, so the last segment starts one sample before the end.
// With 65 samples, x = 1 gives position 64, segment 63 and fraction 1, which is the last sample.
constexpr int kLastSegment = LocalContrastSettings::curveSamples - 2;
constexpr float kMinimumX = 0.005f;

// Everything combine needs, made once per settings value.
struct Shape {
    // Kept in doubles: only their sign is used.
    double shadows = 0;
    double highlights = 0;
    float midDetail = 0;
    bool logEncoded = false;
    Curve shadowCurve{};
    Curve highlightCurve{};
};

Shape shapeOf(const LocalContrastSettings& s)
{
    // The mid-detail factor is worked out in doubles, then rounded.
    return {s.shadows,    s.highlights,   float(s.midDetail * 0.34 / 100.0),
            s.logEncoded, shadowCurve(s), highlightCurve(s)};
}

// One of the two curve families at x on c: a lift for positive strengths, an offset for negative ones.
void bend(FloatRGB& c, double strength, const Curve& curve, float x)
{
    if (strength == 0)
        return;
    const float k = lookup(curve, x);
    if (strength > 0) {
        const float factor = 1.0f + k / std::max(x, kMinimumX);
        for (float& v : c)
            v *= factor;
    } else {
        for (float& v : c)
            v += k;
    }
}

FloatRGB combine(const Shape& shape, const FloatRGB& rgb, float blurred)
{
    FloatRGB c = rgb;
    float t = blurred;
    if (!shape.logEncoded) {
        for (float& v : c)
            v = encodeGamma(v);
        t = encodeGamma(blurred);
    }
    const float v = floatLuma(c);
    // Both bends share this x, taken from the colour before either of them, so the highlight curve
    // does not see the shadow change. Luma 0.5 with a blurred 0.25 gives 0.3 + 0.1 = 0.4.
    const float x = 0.6f * v + 0.4f * t;
    bend(c, shape.shadows, shape.shadowCurve, x);
    bend(c, shape.highlights, shape.highlightCurve, x);
    // Bell-shaped weight around mid grey: 1 at luma 0.5 and about 0.37 at 0.15 or 0.85, so detail
    // fades towards black and white.
    const float centred = (v - 0.5f) / 0.35f;
    const float detail = (v - t) * shape.midDetail * std::exp(-(centred * centred));
    for (float& value : c)
        value += detail;
    if (!shape.logEncoded)
        for (float& value : c)
            value = decodeGamma(value);
    return c;
}

} // namespace

double sigma(int width) { return double(width) * 16.0 / kReferenceWidth; }

int margin(int width) { return blurRadius(sigma(width), 0) + 1; }

Curve curve(const LocalContrastSettings::Table& table, double strength)
{
    const auto& s = LocalContrastSettings::strengths;
    // NaN takes the first strength's curve, since clamp would let it through.
    const double a = std::isnan(strength) ? s.front() : std::clamp(strength, s.front(), s.back());
    size_t c = 1;
    // Stops at the first strength not below a, which needs the strengths in ascending order. The
    // lowest strength keeps c = 1 and t = 0, which is the first table row.
    while (c < s.size() - 1 && a > s[c])
        ++c;
    const float t = float((a - s[c - 1]) / (s[c] - s[c - 1]));
    Curve result{};
    for (size_t i = 0; i < result.size(); ++i)
        result[i] = (1.0f - t) * table[c - 1][i] + t * table[c][i];
    return result;
}

Curve shadowCurve(const LocalContrastSettings& settings)
{
    return curve(LocalContrastSettings::shadowTable(), settings.shadows);
}

Curve highlightCurve(const LocalContrastSettings& settings)
{
    return curve(LocalContrastSettings::highlightTable(), settings.highlights);
}

float lookup(const Curve& curve, float x)
{
    // NaN is caught before the conversion to int, which would be undefined for it.
    const float at =
        (std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, 1.0f)) * float(LocalContrastSettings::curveSamples - 1);
    const int i = std::min(int(std::floor(at)), kLastSegment);
    return curve[size_t(i)] + (at - float(i)) * (curve[size_t(i) + 1] - curve[size_t(i)]);
}

// The power is taken of the magnitude and the sign put back, because pow of a negative base would
// give NaN here: -0.25 becomes about -0.561.
float encodeGamma(float x) { return std::copysign(std::pow(std::fabs(x), kEncodePower), x); }

float decodeGamma(float x) { return std::copysign(std::pow(std::fabs(x), kDecodePower), x); }

FloatRGB combine(const LocalContrastSettings& settings, const FloatRGB& rgb, float blurred, const Curve& shadows,
                 const Curve& highlights)
{
    Shape shape = shapeOf(settings);
    // The caller's curves replace those from shapeOf, but the sign of the settings' strengths
    // still chooses between lift and offset.
    shape.shadowCurve = shadows;
    shape.highlightCurve = highlights;
    return combine(shape, rgb, blurred);
}

Picture apply(const LocalContrastSettings& settings, const Picture& picture, int imageWidth)
{
    if (picture.empty())
        return picture;
    const Picture blurred = blur(picture, gaussianWeights(sigma(imageWidth)));
    const Shape shape = shapeOf(settings);
    // Starting from a copy keeps alpha, as the loop overwrites three floats per pixel.
    Picture result = picture;
    forEachRow(picture.height, [&](int y) {
        for (int x = 0; x < picture.width; ++x) {
            const FloatRGB rgb = combine(shape, picture.rgb(x, y), floatLuma(blurred.pixel(x, y)));
            std::copy(rgb.begin(), rgb.end(), result.pixel(x, y));
        }
    });
    return result;
}

kernel::SpatialLocal shaderParameters(const LocalContrastSettings& s)
{
    kernel::SpatialLocal p{};
    p.shadows = float(s.shadows / 100.0);
    p.highlights = float(s.highlights / 100.0);
    // A plain fraction, without the 0.34 that shapeOf multiplies in: 50 gives 0.5 here and 0.17 in
    // Shape.
    p.midDetail = float(s.midDetail / 100.0);
    p.logEncoded = s.logEncoded ? 1.0f : 0.0f;
    const Curve shadows = shadowCurve(s);
    const Curve highlights = highlightCurve(s);
    std::copy(shadows.begin(), shadows.end(), p.shadowCurve);
    std::copy(highlights.begin(), highlights.end(), p.highlightCurve);
    return p;
}

} // namespace ColorEngine::localContrast
