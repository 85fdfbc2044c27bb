#pragma once
// Fonts of the interface. Sizes are given in points, as the layouts name them, and used as pixels.

#include <QFont>

namespace platform::ui {

// The regular interface font at the given size.
QFont systemFont(double points);
// The same, bold.
QFont boldSystemFont(double points);
// A font whose digits all have one width, for numbers that change while they are watched.
QFont monospacedDigitFont(double points);

} // namespace platform::ui
