/*
 * Computes the swatch and "Get Color" rectangles from the wheel's rectangle using integer pixels,
 * without touching a widget.
 */
#include "app/controls/BalanceLayout.hpp"

#include <algorithm>
#include <cmath>

namespace balance_layout {

Swatches swatches(const QRect& wheel, int boxWidth, QSize title, QSize getColor)
{
    Swatches placed;
    const int height = int(std::lround(kSwatchShare * wheel.height()));
    placed.swatch = QSize(int(std::lround(kSwatchAspect * height)), height);
    // right() is the last pixel inside, hence the + 1. With a 200 wide wheel at 0, a box of 800
    // gives 328, while one of 500 gives 236, not 205.
    const int left = std::max(int(std::lround(kPairShare * boxWidth)), wheel.right() + 1 + kPairGap);
    const int pairHeight = title.height() + kTitleGap + height;
    const int middle = wheel.top() + wheel.height() / 2;
    const int column = std::max(placed.swatch.width(), title.width());
    placed.pair = QRect(left, middle - pairHeight / 2, 2 * column, pairHeight);
    placed.getColor = QRect(QPoint(left + kGetColorIndent, placed.pair.bottom() + 1 + kGetColorGap), getColor);
    return placed;
}

} // namespace balance_layout
