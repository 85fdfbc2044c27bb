#pragma once
// Counts of the colours entering the curves: red, green and blue levels, hue in whole degrees and
// Rec.709 luma.

#include <array>
#include <cstdint>
#include <vector>

#include "app/preview/Bitmap.hpp"

namespace preview {

struct CurveHistogram {
    static constexpr int levels = 256;
    static constexpr int hueBins = 360;
    // The GPU counter layout: red, green, blue, hue, luma.
    static constexpr int gpuCount = 3 * levels + hueBins + levels;

    std::array<std::vector<int>, 3> bins{std::vector<int>(levels), std::vector<int>(levels), std::vector<int>(levels)};
    std::vector<int> hue = std::vector<int>(hueBins);
    std::vector<int> luma = std::vector<int>(levels);

    CurveHistogram() = default;
    // The counts of a picture, taken at most 640 pixels wide.
    static CurveHistogram ofPicture(const Bitmap& picture);
    // From the GPU counters (gpuCount of them).
    static CurveHistogram fromCounters(const std::vector<std::uint32_t>& counters);

    void record(const std::array<double, 3>& rgb);
    void merge(const CurveHistogram& other);

    friend bool operator==(const CurveHistogram&, const CurveHistogram&) = default;
};

} // namespace preview
