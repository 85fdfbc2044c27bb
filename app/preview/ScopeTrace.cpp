/*
 * Counts colours in a grid and turns the grid into bitmaps. record chooses column and level by
 * mode, recordLevel counts the hit and widens the traced range, and merge sums grids of the same
 * shape. densityImages then converts counts to opacity and writes colours already multiplied by
 * it. Counts run by plane, then level, then column, with level 0 as the lowest signal; at,
 * recordLevel and densityImages all depend on that order.
 */
#include "app/preview/ScopeTrace.hpp"

#include <algorithm>
#include <cmath>

#include "app/preview/ScopeMaths.hpp"

namespace preview {
namespace {

using namespace scope_maths;

// Equal to the level count, which makes the grid square with zero chroma in the middle cell, 256.
// densityImages relies on this when it divides columns by the top level.
constexpr int vectorColumns = 513;
constexpr double hideOpacity = 0.002;

// A waveform never has more columns than the frame has pixels: a width of 300 keeps 300, while
// 1920 is reduced to 512.
int gridColumns(VideoScope mode, int frameWidth)
{
    switch (mode) {
    case VideoScope::waveform: return std::min(std::max(frameWidth, 1), ScopeTrace::waveformColumns);
    case VideoScope::parade: return ScopeTrace::paradeColumns;
    case VideoScope::vectorscope:
    case VideoScope::histogram: return vectorColumns;
    }
    return vectorColumns;
}

std::uint8_t byte(double v) { return std::uint8_t(std::clamp(roundHalfAway(v * 255.0), 0, 255)); }

// The 5 x 3 smoothing: 5 taps along the levels, 3 along the columns, zero beyond the grid.
std::vector<double> smoothed(const std::vector<double>& d, int levels, int columns)
{
    // The weights sum to 16 * 4 = 64, the divisor below, so an even area keeps its density. A lone
    // 64 leaves 6 * 2 = 12 in its own cell.
    static constexpr double along[5] = {1, 4, 6, 4, 1};
    static constexpr double across[3] = {1, 2, 1};
    std::vector<double> out(d.size(), 0.0);
    for (int l = 0; l < levels; ++l)
        for (int x = 0; x < columns; ++x) {
            double sum = 0.0;
            for (int i = -2; i <= 2; ++i) {
                const int ll = l + i;
                if (ll < 0 || ll >= levels)
                    continue;
                for (int j = -1; j <= 1; ++j) {
                    const int xx = x + j;
                    if (xx >= 0 && xx < columns)
                        sum +=
                            along[i + 2] * across[j + 1] * d[std::size_t(ll) * std::size_t(columns) + std::size_t(xx)];
                }
            }
            out[std::size_t(l) * std::size_t(columns) + std::size_t(x)] = sum / 64.0;
        }
    return out;
}

Bitmap blank(int width, int height)
{
    Bitmap b;
    b.width = width;
    b.height = height;
    b.bytes.assign(std::size_t(width) * std::size_t(height) * 4, 0);
    return b;
}

// Expects x and y inside the bitmap and colours already multiplied by the alpha.
void put(Bitmap& b, int x, int y, double r, double g, double bl, double a)
{
    std::uint8_t* p = b.bytes.data() + (std::size_t(y) * std::size_t(b.width) + std::size_t(x)) * 4;
    p[0] = byte(r);
    p[1] = byte(g);
    p[2] = byte(bl);
    p[3] = byte(a);
}

} // namespace

ScopeTrace::ScopeTrace(VideoScope m, int width, const ScopeStyle& style)
    : mode(m), columns(gridColumns(m, width)), colored(m == VideoScope::waveform && style.coloredWaveform),
      chromaScale(m == VideoScope::vectorscope ? style.chromaScale() : 1.0), frameWidth(std::max(width, 1))
{
    // Sized here because counts is declared before columns and colored, and would be initialised
    // before they have their values.
    counts.assign(cellCount(), 0);
}

ScopeTrace::ScopeTrace(VideoScope m, int width, const ScopeStyle& style, std::vector<std::uint32_t> given, int low,
                       int high, std::uint32_t u)
    : ScopeTrace(m, width, style)
{
    counts = std::move(given);
    lowBin = low;
    highBin = high;
    unit = u;
}

// With nothing traced, lowBin is still 513 and this gives 100, so test highBin to detect an empty
// trace.
int ScopeTrace::minimum() const { return roundHalfAway(lowBin * 100.0 / (levels - 1)); }

int ScopeTrace::maximum() const { return highBin < 0 ? -1 : roundHalfAway(highBin * 100.0 / (levels - 1)); }

// Signals outside 0 to 1 land in the end bins: 1.2 counts at level 512.
int ScopeTrace::bin(double signal) const { return roundHalfAway(clamp01(signal) * (levels - 1)); }

void ScopeTrace::recordLevel(double signal, int x, int plane)
{
    // NaN would pass through clamp01 unchanged and has no valid rounded level.
    if (!std::isfinite(signal))
        return;
    const int level = bin(signal);
    ++counts[(std::size_t(plane) * std::size_t(levels) + std::size_t(level)) * std::size_t(columns) + std::size_t(x)];
    lowBin = std::min(lowBin, level);
    highBin = std::max(highBin, level);
}

void ScopeTrace::record(const std::array<double, 3>& rgb, int column, int width)
{
    const double r = rgb[0], g = rgb[1], b = rgb[2];
    const int w = std::max(width, 1);
    switch (mode) {
    case VideoScope::vectorscope: {
        const double y = luma(r, g, b);
        const double cb = (b - y) / cbDivisor * chromaScale;
        const double cr = (r - y) / crDivisor * chromaScale;
        // Chroma beyond the grid is dropped instead of piling up at its edge. At a chromaScale of
        // 1, half red (0.5, 0, 0) has cb -0.057 and cr 0.25, which is column 227 and level 384.
        if (!std::isfinite(cb) || !std::isfinite(cr) || std::fabs(cb) > 0.5 || std::fabs(cr) > 0.5)
            return;
        recordLevel(cr + 0.5, roundHalfAway(clamp01(cb + 0.5) * (columns - 1)), 0);
        return;
    }
    case VideoScope::histogram: return;
    case VideoScope::waveform: {
        // The column must be below the width to stay in the grid: 1919 of 1920 maps to 511. The
        // product is taken in 64 bits so that it cannot overflow an int.
        const int x = int(std::int64_t(column) * columns / w);
        if (!colored) {
            recordLevel(luma(r, g, b), x, 0);
            return;
        }
        for (int c = 0; c < 3; ++c)
            recordLevel(rgb[std::size_t(c)], x, c);
        return;
    }
    case VideoScope::parade: {
        // The three channels share one plane as side-by-side bands of 256 columns. Column 960 of
        // 1920 is counted at 128, 384 and 640.
        const int band = columns / 3;
        const int x = int(std::int64_t(column) * band / w);
        for (int c = 0; c < 3; ++c)
            recordLevel(rgb[std::size_t(c)], x + c * band, 0);
        return;
    }
    }
}

void ScopeTrace::merge(const ScopeTrace& other)
{
    // Equal shapes let the counts be added index by index. An empty trace adds nothing, so it is
    // skipped as well.
    if (other.mode != mode || other.columns != columns || other.levels != levels || other.colored != colored ||
        other.counts.size() != counts.size() || other.highBin < 0)
        return;
    for (std::size_t i = 0; i < counts.size(); ++i)
        counts[i] += other.counts[i];
    lowBin = std::min(lowBin, other.lowBin);
    highBin = std::max(highBin, other.highBin);
}

double ScopeTrace::traceOpacity(double density, double waveformBrightness)
{
    return scope_maths::traceOpacity(density, waveformBrightness);
}

std::array<float, 3> ScopeTrace::vectorColor(double cb, double cr)
{
    const double ry = crDivisor * cr;
    const double by = cbDivisor * cb;
    // Green follows from red and blue because the luma-weighted colour differences sum to zero.
    const double gy = -(lumaBlue * by + lumaRed * ry) / lumaGreen;
    const double d[3] = {ry, gy, by};
    const double high = std::max({ry, gy, by});
    const double low = std::min({ry, gy, by});
    const double spread = high - low;
    if (!(spread > 0.0))
        return {0.9f, 0.9f, 0.9f};
    // Blends from grey at 0.9 to a full hue as the spread grows to about 0.29. At full strength
    // the lowest channel becomes 0.16 and the highest 1.
    const double s = std::min(3.5 * spread, 1.0);
    std::array<float, 3> out{};
    for (int c = 0; c < 3; ++c)
        out[std::size_t(c)] = float(0.9 + s * (0.84 * (d[c] - low) / spread + 0.16 - 0.9));
    return out;
}

std::vector<Bitmap> ScopeTrace::densityImages(double b) const
{
    std::vector<Bitmap> images;
    // Also protects the indexing below from counts that do not match the grid.
    if (highBin < 0 || !valid())
        return images;
    const auto top = double(levels - 1);
    if (mode == VideoScope::vectorscope) {
        Bitmap image = blank(columns, levels);
        for (int y = 0; y < levels; ++y) {
            const int level = levels - 1 - y;
            for (int x = 0; x < columns; ++x) {
                const double n = at(0, level, x);
                if (n == 0.0)
                    continue;
                // Dividing by chromaScale undoes the enlargement made in record, so a cell is
                // tinted by its real chroma.
                const auto colour = vectorColor((x / top - 0.5) / chromaScale, (level / top - 0.5) / chromaScale);
                // Rises with the count towards 0.96: 12 hits give 0.48. The brightness argument
                // plays no part for this scope.
                const double o = n * 0.96 / (n + 12.0);
                put(image, x, y, o * colour[0], o * colour[1], o * colour[2], o);
            }
        }
        images.push_back(std::move(image));
        return images;
    }
    const bool parade = mode == VideoScope::parade;
    const int count = parade ? 3 : 1;
    const int width = columns / count;
    // Evens out how many pixels share a column. A 1920 wide frame on 512 columns gives 3.75 * 1024
    // / 512 = 7.5, so with a unit of 1 a count of 15 becomes density 2.
    const double scale =
        1.0 / (std::max(double(frameWidth) / width * 1024.0 / top, 1.0) * double(std::max(unit, std::uint32_t(1))));
    std::vector<std::vector<double>> density;
    for (int p = 0; p < planes(); ++p) {
        std::vector<double> d(std::size_t(levels) * std::size_t(columns));
        for (std::size_t i = 0; i < d.size(); ++i)
            d[i] = counts[std::size_t(p) * d.size() + i] * scale;
        density.push_back(smoothed(d, levels, columns));
    }
    static constexpr double white[3] = {0.92, 0.94, 0.97};
    static constexpr double paradeColours[3][3] = {{1.0, 0.16, 0.16}, {0.18, 1.0, 0.24}, {0.24, 0.38, 1.0}};
    for (int i = 0; i < count; ++i) {
        Bitmap image = blank(width, levels);
        const double* colour = parade ? paradeColours[i] : white;
        for (int y = 0; y < levels; ++y) {
            // Image rows run downwards and levels upwards, hence the flip.
            const std::size_t row = std::size_t(levels - 1 - y) * std::size_t(columns);
            for (int x = 0; x < width; ++x) {
                const std::size_t cell = row + std::size_t(i * width + x);
                if (colored) {
                    double o[3];
                    for (int p = 0; p < 3; ++p)
                        o[p] = traceOpacity(density[std::size_t(p)][cell], b);
                    const double alpha = std::max({o[0], o[1], o[2]});
                    if (alpha <= hideOpacity)
                        continue;
                    // Overlap of all three channels adds white, and the cap at alpha keeps the
                    // multiplied colours valid. Three opacities of 0.5 give 0.65, capped to 0.5,
                    // which is pure white; one alone gives 0.475 in its own channel.
                    const double w = 0.35 * std::min({o[0], o[1], o[2]});
                    put(image, x, y, std::min(0.95 * o[0] + w, alpha), std::min(0.95 * o[1] + w, alpha),
                        std::min(0.95 * o[2] + w, alpha), alpha);
                    continue;
                }
                const double d = density[0][cell];
                const double o = traceOpacity(d, b);
                if (d <= 0.0 || o <= hideOpacity)
                    continue;
                // The fourth power leaves faint traces in their own colour and pulls dense ones
                // towards white: in the waveform 0.5 gives about 0.04 and 0.9 about 0.39.
                const double hot = o * o * o * o * (parade ? 0.3 : 0.6);
                put(image, x, y, o * (colour[0] + (1 - colour[0]) * hot), o * (colour[1] + (1 - colour[1]) * hot),
                    o * (colour[2] + (1 - colour[2]) * hot), o);
            }
        }
        images.push_back(std::move(image));
    }
    return images;
}

} // namespace preview
