/*
 * Sharpens a picture by adding back detail from three frequency bands. Three Gaussian blurs of the
 * same source, each twice as wide as the one before, are subtracted in sequence to give fine,
 * medium and large detail. Each band is cored to suppress weak detail, weighted, summed and added
 * to the pixel. The public per-pixel combine and the whole-picture apply share one inner routine
 * fed by shaderParameters.
 */
#include "core/engine/Sharpen.hpp"

#include <algorithm>
#include <cmath>

#include "core/engine/GaussianBlur.hpp"
#include "core/engine/PictureRows.hpp"
#include "core/engine/SpatialMaths.hpp"

namespace ColorEngine::sharpen {

namespace {

constexpr double kMinimumSize = 0.05;
constexpr float kMinimumSoftness = 0.00001f;

double baseSigma(const SharpenSettings& settings, int width)
{
    // Scaling by width keeps the look independent of resolution: size 1 gives sigma 2 at 3840
    // pixels.
    return std::max(settings.size, kMinimumSize) * double(width) / kReferenceWidth;
}

using Parameters = kernel::SpatialSharpen;

FloatRGB cored(const Parameters& p, const FloatRGB& d)
{
    if (!(p.coringLevel > 0) && !(p.coringSoftness > 0))
        return d;
    // Detail fades in by its luma: level 0.02 and softness 0.04 pass half of a detail of 0.04. The
    // softness floor prevents division by zero and makes a near-hard threshold.
    float t = (std::fabs(floatLuma(d)) - p.coringLevel) / std::max(p.coringSoftness, kMinimumSoftness);
    t = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
    const float f = t * t * (3.0f - 2.0f * t);
    return {d[0] * f, d[1] * f, d[2] * f};
}

FloatRGB combine(const Parameters& p, const FloatRGB& pixel, const FloatRGB& b1, const FloatRGB& b2, const FloatRGB& b3)
{
    // Uncored, the three bands add up to the pixel minus its widest blur.
    const FloatRGB d1 = cored(p, minus(pixel, b1));
    const FloatRGB d2 = cored(p, minus(b1, b2));
    const FloatRGB d3 = cored(p, minus(b2, b3));
    FloatRGB detail;
    for (size_t c = 0; c < 3; ++c)
        detail[c] = p.fine * d1[c] + p.medium * d2[c] + p.large * d3[c];
    const float y = floatLuma(detail);
    FloatRGB result;
    for (size_t c = 0; c < 3; ++c)
        result[c] = pixel[c] + (p.chroma * detail[c] + (1.0f - p.chroma) * y) * p.strength;
    return result;
}

} // namespace

std::array<double, 3> sigmas(const SharpenSettings& settings, int width)
{
    const double s = baseSigma(settings, width);
    return {s, 2 * s, 4 * s};
}

int margin(const SharpenSettings& settings, int width) { return blurRadius(4.0 * baseSigma(settings, width), 0) + 1; }

kernel::SpatialSharpen shaderParameters(const SharpenSettings& s)
{
    return {float(s.amount * s.blend), float(s.fine),        float(s.medium),         float(s.large),
            float(s.chroma),           float(s.coringLevel), float(s.coringSoftness), 0.0f};
}

FloatRGB combine(const SharpenSettings& settings, const FloatRGB& pixel, const FloatRGB& blur1, const FloatRGB& blur2,
                 const FloatRGB& blur3)
{
    return combine(shaderParameters(settings), pixel, blur1, blur2, blur3);
}

Picture apply(const SharpenSettings& settings, const Picture& picture)
{
    if (picture.empty())
        return picture;
    const std::array<double, 3> s = sigmas(settings, picture.width);
    const Picture b1 = blur(picture, gaussianWeights(s[0]));
    const Picture b2 = blur(picture, gaussianWeights(s[1]));
    const Picture b3 = blur(picture, gaussianWeights(s[2]));
    const Parameters p = shaderParameters(settings);
    // Starting from a copy keeps whatever a pixel holds beyond the three values written below.
    Picture result = picture;
    forEachRow(picture.height, [&](int y) {
        for (int x = 0; x < picture.width; ++x) {
            const FloatRGB rgb = combine(p, picture.rgb(x, y), b1.rgb(x, y), b2.rgb(x, y), b3.rgb(x, y));
            std::copy(rgb.begin(), rgb.end(), result.pixel(x, y));
        }
    });
    return result;
}

} // namespace ColorEngine::sharpen
