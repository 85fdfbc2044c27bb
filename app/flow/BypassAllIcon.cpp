#include "app/flow/BypassAllIcon.hpp"

#include <QPainter>
#include <QPolygonF>

QPixmap bypassAllIcon(const QColor& tint)
{
    QPixmap image(22, 14);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(tint, 1.3));
    // Drawn upwards from the bottom edge, as the diamonds were laid out.
    const auto diamond = [](double left) {
        return QPolygonF({QPointF(left, 7), QPointF(left + 6, 1), QPointF(left + 12, 7), QPointF(left + 6, 13)});
    };
    p.drawPolygon(diamond(1));
    p.drawPolygon(diamond(9));
    return image;
}
