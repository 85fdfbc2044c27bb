#pragma once
// The parts the side panels share: header buttons, the hint line, the scrolling dark document and
// the trimming of typed names.

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QString>
#include <QVBoxLayout>

namespace panel_parts {

// A flat header button with a tinted symbol, the tip also its accessible name.
void headerButton(QPushButton* button, const char* symbol, const QString& tip, double tint);
// A wrapping 11-point line in the tertiary label colour.
QLabel* hintLabel(const QString& text);
// A vertical scroll view over a dark document holding the column, the column's width following the
// visible width.
QScrollArea* darkDocument(QWidget* column);
// The column of a side panel: inset 14 at the sides and 12 at the top, 12 between its views.
QVBoxLayout* columnLayout(QWidget* column);
// Spaces and tabs off both ends; line breaks stay.
QString trimmedName(const QString& text);

} // namespace panel_parts
