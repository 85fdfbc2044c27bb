#include "app/inspector/PlayerPicking.hpp"

#include <algorithm>

#include "app/preview/Preview.hpp"

namespace player_picking {

std::optional<QPointF> normalised(QPointF location, QSizeF bounds)
{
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

std::optional<RGB> gridMean(const platform::media::Image& image, QPointF at, std::span<const double> offsets)
{
    RGB sum{0, 0, 0};
    int count = 0;
    for (const double dx : offsets)
        for (const double dy : offsets) {
            const std::optional<RGB> sample =
                sampleAt(image, std::clamp(at.x() + dx, 0.0, 1.0), std::clamp(at.y() + dy, 0.0, 1.0));
            if (!sample)
                continue;
            sum = sum + *sample;
            ++count;
        }
    if (count == 0)
        return std::nullopt;
    return sum / double(count);
}

} // namespace player_picking
