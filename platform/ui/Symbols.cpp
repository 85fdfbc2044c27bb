/*
 * Turns a symbol name into a coloured image: symbolFile maps the name to an SVG file, render draws
 * it into a square, and tinted swaps its colours for the tint. symbolPixmap runs these steps in
 * that order for one colour, and symbolIcon calls it once for each icon state it fills. Nothing is
 * cached here, so each call reads and draws the file again.
 */
#include "platform/ui/Symbols.hpp"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPalette>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/paths/Paths.hpp"

namespace platform::ui {
namespace {

constexpr size_t kMaxNameLength = 100;
constexpr double kMaxPoints = 512;

// No slash can pass, so a name stays a single file name within the icons folder.
bool validName(std::string_view name)
{
    if (name.empty() || name.size() > kMaxNameLength || name.front() == '.')
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.';
    });
}

QImage render(const QString& file, int pixels)
{
    QSvgRenderer renderer(file);
    if (!renderer.isValid())
        return {};
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, and the drawing need not cover them all.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    return image;
}

} // namespace

std::optional<QString> symbolFile(std::string_view name)
{
    if (!validName(name))
        return std::nullopt;
    const std::filesystem::path file = platform::paths::resource("icons") / (std::string(name) + ".svg");
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return std::nullopt;
    return QString::fromStdString(file.string());
}

bool hasSymbol(std::string_view name) { return symbolFile(name).has_value(); }

QImage tinted(const QImage& picture, const QColor& tint)
{
    // Non-premultiplied ARGB lets the colour be written in full whatever the alpha. An opaque
    // pixel of grey 51 has darkness 0.8, so an opaque tint gives it alpha 204.
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const double tintAlpha = tint.alphaF();
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = row[x];
            const double darkness = 1.0 - qGray(pixel) / 255.0;
            const int alpha = int(std::lround(qAlpha(pixel) * darkness * tintAlpha));
            row[x] = qRgba(tint.red(), tint.green(), tint.blue(), alpha);
        }
    }
    return image;
}

QPixmap symbolPixmap(std::string_view name, double points, const QColor& tint, double devicePixelRatio)
{
    const std::optional<QString> file = symbolFile(name);
    // Written as a negation so that NaN is refused along with zero and negative sizes.
    if (!file || !(points > 0))
        return {};
    const double ratio = std::isfinite(devicePixelRatio) && devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // The cap applies to points, before scaling. 16 points at ratio 1.5 give 24 pixels, which the
    // pixmap's ratio turns back into 16 on screen; 0.2 points at ratio 1 still give one pixel.
    const int pixels = std::max(1, int(std::lround(std::min(points, kMaxPoints) * ratio)));
    const QImage image = render(*file, pixels);
    if (image.isNull())
        return {};
    QPixmap pixmap = QPixmap::fromImage(tinted(image, tint));
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QIcon symbolIcon(std::string_view name, double points)
{
    if (!hasSymbol(name))
        return {};
    // The colours are read once here, so an icon made before a palette change keeps the old ones.
    const QPalette palette = QApplication::palette();
    QIcon icon;
    const double ratio = qApp != nullptr ? qApp->devicePixelRatio() : 1.0;
    icon.addPixmap(symbolPixmap(name, points, palette.color(QPalette::Active, QPalette::ButtonText), ratio),
                   QIcon::Normal, QIcon::Off);
    icon.addPixmap(symbolPixmap(name, points, palette.color(QPalette::Disabled, QPalette::ButtonText), ratio),
                   QIcon::Disabled, QIcon::Off);
    icon.addPixmap(symbolPixmap(name, points, palette.color(QPalette::Active, QPalette::Highlight), ratio),
                   QIcon::Normal, QIcon::On);
    return icon;
}

} // namespace platform::ui
