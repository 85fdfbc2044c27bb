#pragma once
// Reading colours off the source picture where the user clicked the player: the click as fractions
// of the picture, and the mean of a small grid of samples around it.

#include <QPointF>
#include <QSizeF>
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "core/model/Vec3.hpp"
#include "platform/media/Image.hpp"

namespace player_picking {

// The white-balance eyedroppers average a 3 x 3 grid this far apart.
inline constexpr std::array<double, 3> kWhiteOffsets{-0.004, 0, 0.004};

// The click in the picture's bounds as fractions from the top left; none for empty bounds or a
// point outside them.
std::optional<QPointF> normalised(QPointF location, QSizeF bounds);
// The source colour at fractions (x, y).
std::optional<RGB> sampleAt(const platform::media::Image& image, double x, double y);
// The samples at every grid point (outer loop over x, inner over y), each coordinate clamped to
// 0...1, in visiting order; points without a sample are skipped.
std::vector<RGB> gridSamples(const platform::media::Image& image, QPointF at, std::span<const double> offsets);
// The mean of the samples at every grid point (outer loop over x, inner over y), each coordinate
// clamped to 0...1; points without a sample are skipped. None when no point has one.
std::optional<RGB> gridMean(const platform::media::Image& image, QPointF at, std::span<const double> offsets);

} // namespace player_picking
