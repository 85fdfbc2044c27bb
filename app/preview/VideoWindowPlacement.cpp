/*
 * Picks the first screen that isn't the main one, or else the only one there is, and centres the
 * window on it.
 */
#include "app/preview/VideoWindowPlacement.hpp"

namespace {
constexpr QPoint kWithoutScreen(100, 100);
} // namespace

QPoint videoWindowOrigin(const std::vector<QRect>& screens, int mainScreen, const QSize& size)
{
    if (screens.empty())
        return kWithoutScreen;
    std::size_t chosen = 0;
    if (mainScreen >= 0) {
        chosen = std::size_t(mainScreen);
        for (std::size_t i = 0; i < screens.size(); ++i)
            if (int(i) != mainScreen) {
                chosen = i;
                break;
            }
    }
    const QRect& area = screens[chosen];
    // On a 1920 by 1080 screen center() is (959, 539), so the added point makes it (960, 540).
    return area.center() + QPoint(1, 1) - QPoint(size.width() / 2, size.height() / 2);
}
