/*
 * Smooths luma and colour differences separately along one axis at a time, giving less weight to
 * neighbours whose surroundings differ from the pixel's own. guide converts a picture and averages
 * it over a small window; pass compares those averages to weigh the neighbours, then blends the
 * result with a second picture. apply runs pass twice: the vertical run filters the horizontal
 * run's result and blends it with the original input. pass takes its settings from the same
 * parameter set that shaderParameters fills for the GPU.
 */
#include "core/engine/NoiseReduction.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "core/engine/GaussianBlur.hpp"
#include "core/engine/PictureRows.hpp"
#include "core/engine/SpatialMaths.hpp"

namespace ColorEngine::noiseReduction {

namespace {

constexpr std::array<double, 3> kPatchScale{1.0, 3.0, 4.0};
constexpr double kCutScale = 26.0 / 1023.0;
constexpr double kMaxSoftness = 3.0 / 1023.0;
constexpr float kMinimumSigma = 0.001f;
// Keeps the divisions by the squared softness finite when the softness is zero.
constexpr float kMinimumSoftness = 0.000001f;
// ycc divides by these two factors and pass multiplies by them on the way back, so both places
// must use the same values.
constexpr float kCb = 1.8556f;
constexpr float kCr = 1.5748f;

// Sums of the guide along one axis: the box of half-width n, indices clamped to the edges.
void boxRow(const float* in, float* out, int length, std::size_t step, int n)
{
    for (int i = 0; i < length; ++i) {
        float sum[3] = {0, 0, 0};
        for (int k = -n; k <= n; ++k) {
            // An index past an end repeats the edge pixel, so the sum has 2n + 1 terms at the
            // edges too.
            const float* p = in + std::size_t(std::clamp(i + k, 0, length - 1)) * step;
            for (int c = 0; c < 3; ++c)
                sum[c] += p[c];
        }
        float* target = out + std::size_t(i) * step;
        std::copy(sum, sum + 3, target);
        target[3] = 0.0f;
    }
}

} // namespace

double sigma(int width) { return double(width) * 7.0 / kReferenceWidth; }

int pixelRadius(int width) { return blurRadius(sigma(width), 1); }

int patch(const NoiseSettings& settings, int width)
{
    // A radius outside the table takes its nearest entry. Width 3840 with radius 1 gives 3840 x 3
    // / 1920 = 6 pixels.
    const double scale = kPatchScale[size_t(std::clamp(settings.radius, 0, int(kPatchScale.size()) - 1))];
    return std::max(int(std::round(double(width) * scale / kReferenceWidth)), 1);
}

// Each pass reaches pixelRadius plus the patch, and the second reads what the first produced, so
// the reach is counted twice.
int margin(const NoiseSettings& settings, int width) { return 2 * (pixelRadius(width) + patch(settings, width)); }

// Zero, negative and NaN strengths give 0, which pass takes as no filtering. The threshold then
// climbs towards 26 / 1023; at 16.9 it has reached 1 - 1/e of that, about 0.016.
double cut(double x) { return x > 0 ? kCutScale * (1.0 - std::exp(-std::pow(x / 16.9, 3.4))) : 0.0; }

double softness(double x) { return std::min(cut(x), kMaxSoftness); }

Parameters shaderParameters(const NoiseSettings& s, int width, bool vertical, bool final)
{
    // The values are matched to fields by position, so their order must follow the declaration of
    // the parameter struct.
    return {float(pixelRadius(width)),        float(sigma(width)),    float(cut(s.luma)),  float(cut(s.chroma)),
            vertical ? float(s.blend) : 1.0f, vertical ? 1.0f : 0.0f, final ? 1.0f : 0.0f, float(softness(s.luma)),
            float(softness(s.chroma)),        float(patch(s, width))};
}

FloatRGB ycc(const FloatRGB& rgb)
{
    const float y = floatLuma(rgb);
    return {y, (rgb[2] - y) / kCb, (rgb[0] - y) / kCr};
}

Picture guide(const Picture& picture, int n)
{
    if (picture.empty())
        return picture;
    const int width = picture.width;
    const int height = picture.height;
    const int half = std::clamp(n, 0, kMaxBlurRadius);
    Picture converted(width, height);
    forEachRow(height, [&](int y) {
        for (int x = 0; x < width; ++x) {
            const FloatRGB v = ycc(picture.rgb(x, y));
            std::copy(v.begin(), v.end(), converted.pixel(x, y));
        }
    });
    // The clamped square window is the product of two clamped lines, so the sum is separable.
    Picture rows(width, height);
    forEachRow(height, [&](int y) { boxRow(converted.pixel(0, y), rows.pixel(0, y), width, 4, half); });
    Picture result(width, height);
    // Clamped windows hold the full number of samples even in a corner, so one divisor serves
    // every pixel: half = 1 gives 9.
    const float area = float((2 * half + 1) * (2 * half + 1));
    forEachRow(height, [&](int y) {
        for (int x = 0; x < width; ++x) {
            float sum[3] = {0, 0, 0};
            for (int k = -half; k <= half; ++k) {
                const float* p = rows.pixel(x, std::clamp(y + k, 0, height - 1));
                for (int c = 0; c < 3; ++c)
                    sum[c] += p[c];
            }
            float* target = result.pixel(x, y);
            for (int c = 0; c < 3; ++c)
                target[c] = sum[c] / area;
        }
    });
    return result;
}

Picture pass(const Picture& p, const Picture& u, const Parameters& P)
{
    // Both pictures are read at the same coordinates, so a smaller one would be read out of
    // bounds.
    if (u.width != p.width || u.height != p.height)
        throw std::invalid_argument("The unfiltered picture of a noise pass must have the filtered picture's size.");
    if (p.empty())
        return p;
    const int width = p.width;
    const int height = p.height;
    const int r = clampedCount(P.pixelRadius, 0, kMaxBlurRadius);
    const float s = std::max(P.sigma, kMinimumSigma);
    const float cl = P.lumaCut;
    const float cc = P.chromaCut;
    const float blend = P.blend;
    const bool vertical = P.vertical != 0;
    const float sl = std::max(P.lumaSoftness, kMinimumSoftness);
    const float sc = std::max(P.chromaSoftness, kMinimumSoftness);
    // Built from the picture being filtered, so the vertical pass compares averages that the
    // horizontal pass has already smoothed.
    const Picture g = guide(p, clampedCount(P.patch, 0, kMaxBlurRadius));

    std::vector<float> spatial(size_t(2 * r + 1));
    // Left unnormalised, because the sums are divided by their total weight afterwards.
    for (int k = -r; k <= r; ++k)
        spatial[size_t(k + r)] = std::exp(-float(k * k) / (2.0f * s * s));

    Picture result(width, height);
    forEachRow(height, [&](int y) {
        for (int x = 0; x < width; ++x) {
            const float* gq = g.pixel(x, y);
            float lumaWeights = 0, chromaWeights = 0, ySum = 0, cbSum = 0, crSum = 0;
            for (int k = -r; k <= r; ++k) {
                const int nx = vertical ? x : std::clamp(x + k, 0, width - 1);
                const int ny = vertical ? std::clamp(y + k, 0, height - 1) : y;
                const float ws = spatial[size_t(k + r)];
                const float* gn = g.pixel(nx, ny);
                const float dy = gn[0] - gq[0];
                const float dcb = gn[1] - gq[1];
                const float dcr = gn[2] - gq[2];
                // Differences up to the cut cost nothing; beyond it the weight drops quickly. With
                // cut 0.02 and softness 0.003, a difference of 0.02 keeps the full weight, while
                // 0.021 leaves exp(-0.000041 / 0.000009), about 0.01. A cut of 0 counts the centre
                // sample alone, so luma passes unfiltered.
                const float wl =
                    cl > 0 ? ws * std::exp(-std::max(dy * dy - cl * cl, 0.0f) / (sl * sl)) : (k == 0 ? 1.0f : 0.0f);
                // The two colour differences are judged by their joint distance, so they share one
                // weight and are smoothed together.
                const float wc = cc > 0 ? ws * std::exp(-std::max(dcb * dcb + dcr * dcr - cc * cc, 0.0f) / (sc * sc))
                                        : (k == 0 ? 1.0f : 0.0f);
                const FloatRGB n = ycc(p.rgb(nx, ny));
                lumaWeights += wl;
                chromaWeights += wc;
                ySum += wl * n[0];
                cbSum += wc * n[1];
                crSum += wc * n[2];
            }
            // The centre sample differs from itself by nothing and weighs 1, so for finite input
            // neither total can be zero.
            const float yf = ySum / lumaWeights;
            const float cbf = cbSum / chromaWeights;
            const float crf = crSum / chromaWeights;
            // Undoes ycc: blue and red come from their differences, then green is solved from the
            // luma sum, which therefore needs both first.
            const float bf = yf + kCb * cbf;
            const float rf = yf + kCr * crf;
            const float gf = (yf - kLumaR * rf - kLumaB * bf) / kLumaG;
            const float* uq = u.pixel(x, y);
            float* out = result.pixel(x, y);
            // Blend 0 gives the unfiltered picture and 1 the filtered one.
            out[0] = uq[0] + (rf - uq[0]) * blend;
            out[1] = uq[1] + (gf - uq[1]) * blend;
            out[2] = uq[2] + (bf - uq[2]) * blend;
            out[3] = p.pixel(x, y)[3];
        }
    });
    return result;
}

Picture apply(const NoiseSettings& settings, const Picture& picture, int imageWidth)
{
    // The horizontal blend is 1, so the second picture cancels out of this pass; the user's blend
    // is applied once, in the vertical pass.
    const Picture horizontal = pass(picture, picture, shaderParameters(settings, imageWidth, false, false));
    return pass(horizontal, picture, shaderParameters(settings, imageWidth, true, false));
}

} // namespace ColorEngine::noiseReduction
