/*
 * Paints the badge picture in code at a fixed 20 by 14 pixels: one path is filled, then a second
 * one is erased from it.
 */
#include "plugin/QuorinCloudImage.hpp"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kWidth = 20;
constexpr int kHeight = 14;

QPainterPath cloud()
{
    QPainterPath path;
    path.addEllipse(QRectF(1, 5, 8, 8));
    path.addEllipse(QRectF(5, 1, 10, 10));
    path.addEllipse(QRectF(11, 5, 8, 8));
    path.addRect(QRectF(5, 7, 10, 6));
    // Merges the overlapping shapes into one outline. A path fills by the odd-even rule by
    // default, which would leave holes where two shapes overlap.
    return path.simplified();
}

QPainterPath arrow()
{
    QPainterPath path;
    // The shaft ends at y = 8.5, one pixel below the head's top edge at 7.5, so the two join
    // without a gap.
    path.addRect(QRectF(9, 3.5, 2, 5));
    path.moveTo(6.5, 7.5);
    path.lineTo(13.5, 7.5);
    path.lineTo(10, 11.5);
    path.closeSubpath();
    return path.simplified();
}

} // namespace

QPixmap quorinCloudImage()
{
    QPixmap image(kWidth, kHeight);
    // A new pixmap's contents are undefined until it is filled.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(cloud(), QColor::fromRgbF(0.49f, 0.78f, 0.70f, 1.0f));
    // The arrow is cut out of the cloud, so the inspector's background shows through it.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    // This mode uses only the source's alpha, so any opaque colour would cut the same hole.
    painter.fillPath(arrow(), Qt::black);
    return image;
}
