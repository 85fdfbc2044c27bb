#pragma once
// The small factories every panel builds with: the accent colour, text labels, stacks and the logo.

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <vector>

#include "app/controls/StackView.hpp"

// The product's accent colour (calibrated RGB 0.49, 0.78, 0.70).
const QColor& accent();

// A label: plain, non-editable text in the interface font of `size` points and the given colour
// (the dimmer secondary text colour by default).
QLabel* label(const QString& text, double size, const QColor& color);
QLabel* label(const QString& text, double size);
// A caption of the shell (scope title, tool name, LUT name): 12 points, white 0.86.
QLabel* caption(const QString& text);
// A label that shortens its text with an ellipsis where its row is short of room.
QLabel* elidedLabel(const QString& text, double size, const QColor& color, Qt::TextElideMode mode = Qt::ElideRight);

// A label whose text wraps onto further lines.
QLabel* wrappingLabel(const QString& text, double size);
// A push button whose click opens its menu of choices (a pull-down).
QPushButton* pullDownButton();
// A thin horizontal separator line.
QFrame* separatorBox();

// A stack of the views: vertical ones align leading, horizontal ones centre vertically.
StackView* stack(const std::vector<QWidget*>& views, bool vertical, double spacing = 12);

// The product logo at `height` points, keeping its proportions; the text "QUORIN PRO" in the accent
// colour when the logo resource is missing or unreadable.
QWidget* logoView(double height);
