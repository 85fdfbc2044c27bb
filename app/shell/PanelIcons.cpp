/*
 * Draws the black pictures that the panel toggles later tint. Both kinds start from the same
 * transparent canvas and are drawn in points, with the device pixel ratio mapping them to pixels.
 * The reel is painted from fixed measures, once, while a symbol is fetched, scaled and centred at
 * each call. Both carry a description in the picture's text.
 */
#include "app/shell/PanelIcons.hpp"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "platform/ui/Symbols.hpp"

namespace panels {

namespace {

constexpr double kSymbolPoints = 18;
constexpr double kReelCentreX = 13;
constexpr double kReelCentreY = 10;
constexpr double kReelRadius = 8.5;
constexpr double kReelLine = 1.6;
constexpr double kHoleDiameter = 3.8;
constexpr double kHoleDistance = 4.6;
constexpr double kHubDiameter = 2;
// Picture scale: drawn at twice the points so that it stays sharp on dense screens.
constexpr double kScale = 2;

QImage blankIcon()
{
    QImage picture(int(iconWidth * kScale), int(iconHeight * kScale), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    // With the ratio set, painters work in 26 x 20 points on a canvas of 52 x 40 pixels. Without
    // it the drawings would fill only a quarter of the picture.
    picture.setDevicePixelRatio(kScale);
    return picture;
}

void disc(QPainter& painter, double x, double y, double diameter)
{
    painter.drawEllipse(QPointF(x, y), diameter / 2, diameter / 2);
}

QImage drawReel()
{
    QImage picture = blankIcon();
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The drawing is given with y upwards; the picture's rows run downwards.
    const double cy = iconHeight - kReelCentreY;
    painter.setPen(QPen(Qt::black, kReelLine));
    painter.drawEllipse(QPointF(kReelCentreX, cy), kReelRadius, kReelRadius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // Five holes, 72 degrees apart, starting at the top. The sine is subtracted because rows run
    // downwards: at 90 degrees the centre is (13, 10 - 4.6), that is (13, 5.4).
    for (double degrees : {90.0, 162.0, 234.0, 306.0, 18.0}) {
        const double angle = degrees * M_PI / 180;
        disc(painter, kReelCentreX + kHoleDistance * std::cos(angle), cy - kHoleDistance * std::sin(angle),
             kHoleDiameter);
    }
    disc(painter, kReelCentreX, cy, kHubDiameter);
    painter.end();
    picture.setText("Description", "Timeline Clips");
    return picture;
}

} // namespace

const QImage& reelIcon()
{
    static const QImage reel = drawReel();
    return reel;
}

std::optional<QImage> panelIcon(const QString& symbol, const QString& description)
{
    const QPixmap image = platform::ui::symbolPixmap(symbol.toStdString(), kSymbolPoints, Qt::black, kScale);
    if (image.isNull())
        return std::nullopt;
    const QSizeF size = image.deviceIndependentSize();
    // The tighter bound decides. A symbol of 36 x 18 points gets min(18/18, 26/36), about 0.72,
    // and is drawn 26 x 13 with 3.5 points free above and below.
    const double scale = std::min(kSymbolPoints / size.height(), iconWidth / size.width());
    const QSizeF drawn = size * scale;
    QImage picture = blankIcon();
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The target is in points but the source rectangle is in the pixmap's own pixels, hence rect()
    // and not the size computed above.
    painter.drawPixmap(QRectF(QPointF((iconWidth - drawn.width()) / 2, (iconHeight - drawn.height()) / 2), drawn),
                       image, QRectF(image.rect()));
    painter.end();
    picture.setText("Description", description);
    return picture;
}

} // namespace panels
