/*
 * Draws the checked state that QAbstractButton keeps, and leaves clicks and toggling to that
 * class.
 */
#include "app/controls/SquareToggle.hpp"

#include <QPainter>

#include "app/controls/SharedUI.hpp"
#include "platform/ui/Colors.hpp"

SquareToggle::SquareToggle(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setFixedSize(kSide, kSide);
}

QColor SquareToggle::fill(bool on) { return on ? accent() : platform::ui::calibratedWhite(0.2); }

void SquareToggle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill(isChecked()));
    // The half-point inset makes a 15 by 15 square, which keeps its smoothed corners within the
    // widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
}
