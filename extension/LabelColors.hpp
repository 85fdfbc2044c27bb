#pragma once
// The desktop's secondary and tertiary label colours: the palette's text colour, faded.

#include <QColor>
#include <QPalette>

namespace extension {

QColor secondaryLabelColor(const QPalette& palette);
QColor tertiaryLabelColor(const QPalette& palette);

} // namespace extension
