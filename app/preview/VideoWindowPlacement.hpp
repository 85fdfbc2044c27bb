#pragma once
// Where the separate video window opens: centred on a screen other than the main window's, so that
// it lands on the second monitor when there is one.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

// `screens` are the screens' usable areas in the system's order; `mainScreen` the index of the main
// window's screen, or -1 when it has none. (100, 100) without any screen.
QPoint videoWindowOrigin(const std::vector<QRect>& screens, int mainScreen, const QSize& size);
