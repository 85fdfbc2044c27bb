#pragma once
// The small symbol buttons of the grading palettes, the eyedroppers' on/off tint and the palettes'
// number fields.

#include <QColor>
#include <QPushButton>
#include <QSize>
#include <string_view>

#include "app/controls/ScrubField.hpp"

// A borderless button showing the symbol in the tint, with the tooltip as its accessible name too.
QPushButton* paletteButton(std::string_view symbol, double points, const QColor& tint, const QString& toolTip,
                           QSize size);
void tintSymbol(QPushButton* button, std::string_view symbol, double points, const QColor& tint);
// An eyedropper button: the accent colour while on, the secondary label colour while off.
void tintPicker(QPushButton* button, std::string_view symbol, double points);
// Turns a checkable eyedropper off and tints it off; nothing for a missing button.
void turnPickerOff(QPushButton* button, std::string_view symbol, double points);
// A palette's number field: right-aligned monospaced digits on a dark ground, without a frame.
void styleNumberField(ScrubField* field, int width);
