/*
 * Blurs a picture with a Gaussian in two passes, first along rows and then along columns, which
 * costs two short sums per pixel instead of a full square. gaussianWeights makes one half of the
 * symmetric kernel, and blur derives the radius from the length of that list.
 */
#include "core/engine/GaussianBlur.hpp"

#include <algorithm>
#include <cmath>

#include "core/engine/PictureRows.hpp"

namespace ColorEngine {

namespace {

// One row of the horizontal pass.
void blurRow(const float* in, float* out, int width, std::span<const float> w)
{
    const int r = int(w.size()) - 1;
    for (int x = 0; x < width; ++x) {
        float sum[4];
        const float* centre = in + std::size_t(x) * 4;
        for (int c = 0; c < 4; ++c)
            sum[c] = w[0] * centre[c];
        for (int k = 1; k <= r; ++k) {
            // Past an edge the border pixel is repeated: at x = 1 and k = 3 the left tap reads
            // pixel 0.
            const float* before = in + std::size_t(std::max(x - k, 0)) * 4;
            const float* after = in + std::size_t(std::min(x + k, width - 1)) * 4;
            for (int c = 0; c < 4; ++c)
                sum[c] += w[size_t(k)] * (before[c] + after[c]);
        }
        std::copy(sum, sum + 4, out + std::size_t(x) * 4);
    }
}

// One row of the vertical pass, made from whole rows above and below so that memory is read in
// order; each value sums its taps in the same order as a column walk would.
void blurColumns(const Picture& in, float* out, int y, std::span<const float> w)
{
    const int r = int(w.size()) - 1;
    const std::size_t count = std::size_t(in.width) * 4;
    const float* centre = in.pixel(0, y);
    // The centre tap assigns and the others add, so out needs no clearing beforehand.
    for (std::size_t i = 0; i < count; ++i)
        out[i] = w[0] * centre[i];
    for (int k = 1; k <= r; ++k) {
        const float* above = in.pixel(0, std::max(y - k, 0));
        const float* below = in.pixel(0, std::min(y + k, in.height - 1));
        const float wk = w[size_t(k)];
        for (std::size_t i = 0; i < count; ++i)
            out[i] += wk * (above[i] + below[i]);
    }
}

} // namespace

int blurRadius(double sigma, int minimum)
{
    // The clamp has to happen in double, because converting an infinite or huge value to int is
    // undefined. A sigma of 1.5 gives ceil(4.5) = 5.
    const double r = std::isnan(sigma) ? 0.0 : std::ceil(3.0 * sigma);
    return int(std::clamp(r, double(minimum), double(kMaxBlurRadius)));
}

std::vector<float> gaussianWeights(double sigma)
{
    const int r = blurRadius(sigma, 1);
    const double s = std::isnan(sigma) ? 0.0 : sigma;
    std::vector<double> g(size_t(r) + 1, 1.0);
    double total = 1.0;
    for (int k = 1; k <= r; ++k) {
        // For sigma 0 the exponent is minus infinity and the weight 0, so the weights are 1 and 0
        // and the blur changes nothing.
        g[size_t(k)] = std::exp(-double(k) * k / (2.0 * s * s));
        // Counted twice because each weight serves a tap on both sides. Sigma 1 gives r = 3, a
        // total of about 2.506 and a centre weight of about 0.399.
        total += 2.0 * g[size_t(k)];
    }
    std::vector<float> w(g.size());
    std::transform(g.begin(), g.end(), w.begin(), [total](double v) { return float(v / total); });
    return w;
}

Picture blur(const Picture& picture, std::span<const float> weights)
{
    if (picture.empty() || weights.empty())
        return picture;
    const int width = picture.width;
    const int height = picture.height;
    // The horizontal pass needs its own buffer and must be finished for all rows first, as each
    // output row of the second pass reads up to r rows above and below.
    Picture rows(width, height);
    forEachRow(height, [&](int y) { blurRow(picture.pixel(0, y), rows.pixel(0, y), width, weights); });
    Picture result(width, height);
    forEachRow(height, [&](int y) { blurColumns(rows, result.pixel(0, y), y, weights); });
    return result;
}

} // namespace ColorEngine
