#pragma once
// The images of the header's panel toggles: black template pictures, 26 x 20 points, shown tinted.

#include <QImage>
#include <QString>
#include <optional>

namespace panels {

inline constexpr int iconWidth = 26;
inline constexpr int iconHeight = 20;

// The clip strip's reel, drawn once.
const QImage& reelIcon();
// A symbol fitted into the toggle's picture (18 points high or 26 wide at most) and centred; none
// when there is no such symbol.
std::optional<QImage> panelIcon(const QString& symbol, const QString& description);

} // namespace panels
