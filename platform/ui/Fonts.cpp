#include "platform/ui/Fonts.hpp"

#include <QApplication>
#include <algorithm>
#include <cmath>

namespace platform::ui {

QFont systemFont(double points)
{
    QFont font = QApplication::font();
    font.setPixelSize(std::max(1, int(std::lround(points))));
    font.setBold(false);
    return font;
}

QFont boldSystemFont(double points)
{
    QFont font = systemFont(points);
    font.setBold(true);
    return font;
}

QFont monospacedDigitFont(double points)
{
    // The interface font (DejaVu Sans and its kin) sets its digits at one width already.
    return systemFont(points);
}

} // namespace platform::ui
