/*
 * Counts how often each level of red, green, blue, luma and hue occurs. The counts come from a
 * finished picture, from single colours passed to record, or from a block of counters that is
 * merely unpacked. ofPicture works on a reduced copy and does not touch the hue counts, while
 * record covers all five. merge adds another histogram bin by bin, so parts counted separately can
 * be joined in any order.
 */
#include "app/preview/CurveHistogram.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/preview/ScopeMaths.hpp"

namespace preview {
namespace {

using namespace scope_maths;

constexpr int maxPictureWidth = 640;

// Drops the fraction: 0.5 gives 127, not 128. Callers keep non-finite values out.
int level(double v) { return int(clamp01(v) * 255.0); }

// The picture's premultiplied bytes (drawn over black without alpha) averaged down to w x h.
std::vector<std::array<int, 3>> scaledColours(const Bitmap& picture, int w, int h)
{
    std::vector<std::array<int, 3>> out(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y) {
        const int y0 = int(std::int64_t(y) * picture.height / h);
        // Each target row covers at least one source row, so the division below is never by zero.
        // From 1280 to 640 columns, column 3 averages source columns 6 and 7.
        const int y1 = std::max(y0 + 1, int(std::int64_t(y + 1) * picture.height / h));
        for (int x = 0; x < w; ++x) {
            const int x0 = int(std::int64_t(x) * picture.width / w);
            const int x1 = std::max(x0 + 1, int(std::int64_t(x + 1) * picture.width / w));
            std::array<double, 3> sum{};
            for (int yy = y0; yy < y1; ++yy)
                for (int xx = x0; xx < x1; ++xx)
                    for (std::size_t c = 0; c < 3; ++c)
                        sum[c] += picture.pixel(xx, yy)[c];
            const double n = double((y1 - y0) * (x1 - x0));
            for (std::size_t c = 0; c < 3; ++c)
                out[std::size_t(y) * std::size_t(w) + std::size_t(x)][c] = roundHalfAway(sum[c] / n);
        }
    }
    return out;
}

} // namespace

CurveHistogram CurveHistogram::ofPicture(const Bitmap& picture)
{
    CurveHistogram histogram;
    // Bitmap::pixel does no bounds check, so a picture whose byte count does not fit its size is
    // turned away here.
    if (picture.empty() || picture.bytes.size() != std::size_t(picture.width) * std::size_t(picture.height) * 4)
        return histogram;
    // Only ever shrinks: 1280 x 720 gives 640 x 360, and a narrower picture keeps its size.
    const double scale = std::min(double(maxPictureWidth) / std::max(picture.width, 1), 1.0);
    const int w = std::max(int(scale * picture.width), 1);
    const int h = std::max(int(scale * picture.height), 1);
    std::vector<int> fine(levels + 1, 0);
    for (const auto& c : scaledColours(picture, w, h)) {
        for (std::size_t k = 0; k < 3; ++k)
            ++histogram.bins[k][std::size_t(c[k])];
        const double weighted = lumaRed * c[0] + lumaGreen * c[1] + lumaBlue * c[2];
        // Stops at 254 so that the upper neighbour is at most 255. White then has a remainder of 1
        // and puts its full weight into bin 255.
        const int k = std::min(int(weighted), 254);
        // Shares each pixel between two bins in sixteenths, which avoids gaps and spikes from
        // cutting luma to whole levels: 100.25 gives 12 to bin 100 and 4 to bin 101.
        const int f = roundHalfAway((weighted - k) * 16.0);
        fine[std::size_t(k)] += 16 - f;
        fine[std::size_t(k) + 1] += f;
    }
    for (int k = 0; k < levels; ++k)
        histogram.luma[std::size_t(k)] = (fine[std::size_t(k)] + 8) / 16;
    return histogram;
}

CurveHistogram CurveHistogram::fromCounters(const std::vector<std::uint32_t>& counters)
{
    CurveHistogram histogram;
    if (counters.size() != std::size_t(gpuCount))
        return histogram;
    // The block holds red, green and blue, then hue, then luma; whatever fills the counters has to
    // keep this order.
    for (std::size_t c = 0; c < 3; ++c)
        for (int i = 0; i < levels; ++i)
            histogram.bins[c][std::size_t(i)] = int(counters[c * levels + std::size_t(i)]);
    for (int i = 0; i < hueBins; ++i)
        histogram.hue[std::size_t(i)] = int(counters[3 * levels + std::size_t(i)]);
    for (int i = 0; i < levels; ++i)
        histogram.luma[std::size_t(i)] = int(counters[3 * levels + hueBins + std::size_t(i)]);
    return histogram;
}

void CurveHistogram::record(const std::array<double, 3>& rgb)
{
    const double r = rgb[0], g = rgb[1], b = rgb[2];
    if (std::isfinite(r))
        ++bins[0][std::size_t(level(r))];
    if (std::isfinite(g))
        ++bins[1][std::size_t(level(g))];
    if (!std::isfinite(b))
        return;
    ++bins[2][std::size_t(level(b))];
    // A channel that is not finite loses only its own count, but hue and luma need all three.
    if (!std::isfinite(r) || !std::isfinite(g))
        return;
    // Greys have no hue: equal channels give 0 and are left out, as are colours within rounding
    // error of grey.
    if (std::sqrt(((r - g) * (r - g) + (g - b) * (g - b) + (b - r) * (b - r)) / 2.0) > 0.0001) {
        const double x = (r - g) / std::numbers::sqrt2;
        // Places the colour on a plane seen along the grey axis. Red lies at 30 degrees there,
        // hence the subtraction; green lies at 150 and falls into bin 120.
        const double y = (r + g - 2.0 * b) / std::sqrt(6.0);
        double degrees = std::atan2(y, x) * 180.0 / std::numbers::pi - 30.0;
        // Rounding leaves pure red a hair below 0 degrees: it belongs to bin 0, not 359.
        if (degrees < 0.0)
            degrees = degrees > -0.001 ? 0.0 : degrees + 360.0;
        ++hue[std::size_t(std::min(int(degrees), hueBins - 1))];
    }
    ++luma[std::size_t(level(scope_maths::luma(r, g, b)))];
}

void CurveHistogram::merge(const CurveHistogram& other)
{
    for (std::size_t c = 0; c < 3; ++c)
        for (std::size_t i = 0; i < bins[c].size(); ++i)
            bins[c][i] += other.bins[c][i];
    for (std::size_t i = 0; i < hue.size(); ++i)
        hue[i] += other.hue[i];
    for (std::size_t i = 0; i < luma.size(); ++i)
        luma[i] += other.luma[i];
}

} // namespace preview
