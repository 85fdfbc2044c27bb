#pragma once
// The bypass-all button's image: two diamond outlines side by side, 22 x 14 points, in a tint.

#include <QColor>
#include <QPixmap>

QPixmap bypassAllIcon(const QColor& tint);
