/*
 * Turns a click into fractions of the picture and reads colours at or around that point.
 * normalised comes first and rejects clicks off the picture; gridSamples then visits the points
 * around it through sampleAt, and gridMean averages what was found.
 */
#include "app/inspector/PlayerPicking.hpp"

#include <algorithm>

#include "app/preview/Preview.hpp"

namespace player_picking {

std::optional<QPointF> normalised(QPointF location, QSizeF bounds)
{
    // The comparisons are negated so that a NaN size is refused along with zero and negative ones.
    if (!(bounds.width() > 0) || !(bounds.height() > 0))
        return std::nullopt;
    const double x = location.x() / bounds.width();
    const double y = location.y() / bounds.height();
    if (!(x >= 0 && x <= 1 && y >= 0 && y <= 1))
        return std::nullopt;
    return QPointF(x, y);
}

std::optional<RGB> sampleAt(const platform::media::Image& image, double x, double y)
{
    const auto sample = preview::Preview::sample(image, x, y);
    if (!sample)
        return std::nullopt;
    return RGB{(*sample)[0], (*sample)[1], (*sample)[2]};
}

std::vector<RGB> gridSamples(const platform::media::Image& image, QPointF at, std::span<const double> offsets)
{
    std::vector<RGB> samples;
    // Points past an edge are clamped, not dropped, so edge colours can repeat: at x = 0, the
    // offsets -0.004 and 0 both read column 0 and it counts twice in the mean.
    for (const double dx : offsets)
        for (const double dy : offsets)
            if (const std::optional<RGB> sample =
                    sampleAt(image, std::clamp(at.x() + dx, 0.0, 1.0), std::clamp(at.y() + dy, 0.0, 1.0)))
                samples.push_back(*sample);
    return samples;
}

std::optional<RGB> gridMean(const platform::media::Image& image, QPointF at, std::span<const double> offsets)
{
    const std::vector<RGB> samples = gridSamples(image, at, offsets);
    // Without this an empty grid would divide by zero.
    if (samples.empty())
        return std::nullopt;
    RGB sum{0, 0, 0};
    for (const RGB& sample : samples)
        sum = sum + sample;
    return sum / double(samples.size());
}

} // namespace player_picking
