#pragma once
// Where the Advanced White Balance box puts the mid-gray swatches and the "Get Color" row: sized
// after the wheel and level with it, at 0.41 of the box's width but at least 36 right of the wheel.

#include <QRect>
#include <QSize>

namespace balance_layout {

inline constexpr double kSwatchShare = 0.73;  // a swatch's height, of the wheel's
inline constexpr double kSwatchAspect = 0.86; // its width, of its height
inline constexpr double kPairShare = 0.41;    // the pair's leading edge, of the box's width
inline constexpr int kPairGap = 36;
inline constexpr int kTitleGap = 8;
inline constexpr int kGetColorIndent = 4;
inline constexpr int kGetColorGap = 14;

struct Swatches {
    QSize swatch;
    QRect pair;
    QRect getColor;
};

// `wheel` in the box's coordinates; `title` the size of the wider of the titles above the swatches,
// which widens their columns when a swatch is narrower.
Swatches swatches(const QRect& wheel, int boxWidth, QSize title, QSize getColor);

} // namespace balance_layout
