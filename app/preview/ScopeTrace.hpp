#pragma once
// What the scope views draw from: the scopes and their style, one scope's trace of a frame (its
// traced level range and its density images) and the curve histogram. The render fills them; the
// views only read them.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace preview {

enum class VideoScope { waveform = 0, parade = 1, vectorscope = 2, histogram = 3 };

inline constexpr std::array<VideoScope, 4> allScopes = {VideoScope::waveform, VideoScope::parade,
                                                        VideoScope::vectorscope, VideoScope::histogram};

inline std::string title(VideoScope scope)
{
    switch (scope) {
    case VideoScope::waveform: return "Waveform";
    case VideoScope::parade: return "RGB Parade";
    case VideoScope::vectorscope: return "Vectorscope";
    case VideoScope::histogram: return "Histogram";
    }
    return {};
}

inline std::optional<VideoScope> scopeFromRaw(int raw)
{
    if (raw < 0 || raw > 3)
        return std::nullopt;
    return VideoScope(raw);
}

struct ScopeStyle {
    bool coloredWaveform = false;
    bool tenBit = false;
    bool vectorZoom = false;

    double chromaScale() const { return vectorZoom ? 2.0 : 1.0; }
    friend bool operator==(const ScopeStyle&, const ScopeStyle&) = default;
};

// An 8-bit picture: RGBA, premultiplied alpha last, rows top to bottom, 4 x width bytes a row.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;

    bool empty() const { return width <= 0 || height <= 0; }
    friend bool operator==(const Bitmap&, const Bitmap&) = default;
};

struct ScopeTrace {
    static constexpr int levelCount = 513;

    int lowBin = levelCount;
    int highBin = -1;
    VideoScope mode = VideoScope::waveform;
    int levels = levelCount;

    // The traced range in percent; -1 for maximum when nothing was traced.
    int minimum() const { return int(std::lround(lowBin * 100.0 / (levels - 1))); }
    int maximum() const { return highBin < 0 ? -1 : int(std::lround(highBin * 100.0 / (levels - 1))); }

    // The colour of a vectorscope position: light grey at the centre, the hue of saturated places.
    static std::array<float, 3> vectorColor(double cb, double cr)
    {
        const double ry = 1.5748 * cr;
        const double by = 1.8556 * cb;
        const double gy = -(0.0722 * by + 0.2126 * ry) / 0.7152;
        const double smallest = std::min({ry, gy, by});
        const double spread = std::max({ry, gy, by}) - smallest;
        if (!(spread > 0))
            return {0.9f, 0.9f, 0.9f};
        const double s = std::min(3.5 * spread, 1.0);
        auto channel = [&](double difference) {
            return float(0.9 + s * (0.84 * (difference - smallest) / spread + 0.16 - 0.9));
        };
        return {channel(ry), channel(gy), channel(by)};
    }
};

// Counts of the colours entering the curves: red, green and blue levels and Rec.709 luma.
struct CurveHistogram {
    static constexpr int levels = 256;
    std::array<std::vector<int>, 3> bins{std::vector<int>(levels), std::vector<int>(levels), std::vector<int>(levels)};
    std::vector<int> luma = std::vector<int>(levels);
};

} // namespace preview
