#pragma once
// The accumulation grid of one scope for one frame: counts by plane, level and column, the traced
// level range, and the density images the scope views draw.

#include <array>
#include <cstdint>
#include <vector>

#include "app/preview/Bitmap.hpp"
#include "app/preview/VideoScope.hpp"

namespace preview {

struct ScopeTrace {
    static constexpr int paradeColumns = 768;
    static constexpr int levelCount = 513;
    static constexpr int waveformColumns = 512;

    std::vector<std::uint32_t> counts;
    int lowBin = levelCount;
    int highBin = -1;
    VideoScope mode = VideoScope::waveform;
    int columns = 0;
    int levels = levelCount;
    bool colored = false;
    double chromaScale = 1.0;
    std::uint32_t unit = 1;
    int frameWidth = 1;

    ScopeTrace() = default;
    // An empty grid.
    ScopeTrace(VideoScope mode, int frameWidth, const ScopeStyle& style);
    // A grid with given counts; false from valid() when they do not have the grid's size.
    ScopeTrace(VideoScope mode, int frameWidth, const ScopeStyle& style, std::vector<std::uint32_t> counts, int lowBin,
               int highBin, std::uint32_t unit);

    int planes() const { return colored ? 3 : 1; }
    std::size_t cellCount() const { return std::size_t(planes()) * std::size_t(levels) * std::size_t(columns); }
    bool valid() const { return counts.size() == cellCount(); }
    // The traced range in percent; -1 for maximum when nothing was traced.
    int minimum() const;
    int maximum() const;
    std::uint32_t at(int plane, int level, int x) const
    {
        return counts[(std::size_t(plane) * std::size_t(levels) + std::size_t(level)) * std::size_t(columns) +
                      std::size_t(x)];
    }

    int bin(double signal) const;
    // One graded colour at an image column of a frame `width` pixels wide.
    void record(const std::array<double, 3>& rgb, int column, int width);
    // Adds a trace of the same scope; one of another grid is ignored.
    void merge(const ScopeTrace& other);
    std::vector<Bitmap> densityImages(double waveformBrightness) const;

    static double traceOpacity(double density, double waveformBrightness);
    static std::array<float, 3> vectorColor(double cb, double cr);

    friend bool operator==(const ScopeTrace&, const ScopeTrace&) = default;

private:
    void recordLevel(double signal, int x, int plane);
};

} // namespace preview
