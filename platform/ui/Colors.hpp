#pragma once
// The calibrated colours of the interface, as exact RGB values, and the semantic text colours of the
// dark look.

#include <QColor>

namespace platform::ui {

// A grey of the given white level (0 black ... 1 white).
QColor calibratedWhite(double white, double alpha = 1.0);
QColor calibratedRGB(double red, double green, double blue, double alpha = 1.0);
// Hue 0...1 (red, then yellow, green, cyan, blue, magenta), saturation and brightness 0...1.
QColor calibratedHSB(double hue, double saturation, double brightness, double alpha = 1.0);

// Text colours on the dark background: primary text and the dimmer secondary text.
QColor labelColor();
QColor secondaryLabelColor();
// The dimmest text: hints, counts, disabled fields and switched-off items.
QColor tertiaryLabelColor();

// The product's accent colour: titles, selection marks and the fallback logo.
QColor accentColor();

// The background of the shell's own windows and panels.
QColor panelBackground();

} // namespace platform::ui
