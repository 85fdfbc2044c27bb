/*
 * Outlines the frames that player::safeZoneRects derives from the widget's rectangle. They are
 * computed afresh at each paint, so a resize leaves no stored layout to update.
 */
#include "app/preview/SafeZoneView.hpp"

#include <QPainter>

#include "app/preview/PlayerGeometry.hpp"

namespace {
// The system yellow at 75 % opacity.
const QColor kFrameColor(255, 214, 10, 191);
} // namespace

SafeZoneView::SafeZoneView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

void SafeZoneView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(kFrameColor, 1));
    for (const QRectF& frame : player::safeZoneRects(QRectF(rect())))
        painter.drawRect(frame);
}
