#pragma once
// The small symbol buttons of the grading palettes, and the eyedroppers' on/off tint.

#include <QColor>
#include <QPushButton>
#include <QSize>
#include <string_view>

// A borderless button showing the symbol in the tint, with the tooltip as its accessible name too.
QPushButton* paletteButton(std::string_view symbol, double points, const QColor& tint, const QString& toolTip,
                           QSize size);
void tintSymbol(QPushButton* button, std::string_view symbol, double points, const QColor& tint);
// An eyedropper button: the accent colour while on, the secondary label colour while off.
void tintPicker(QPushButton* button, std::string_view symbol, double points);
// Turns a checkable eyedropper off and tints it off; nothing for a missing button.
void turnPickerOff(QPushButton* button, std::string_view symbol, double points);
