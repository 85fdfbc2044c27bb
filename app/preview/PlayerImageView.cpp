/*
 * Paints the stored image stretched over the whole widget, so the widget's own shape has to carry
 * the aspect ratio. Arming a pick only swaps the cursor, which is drawn from a symbol once and
 * then shared by every view.
 */
#include "app/preview/PlayerImageView.hpp"

#include <QPainter>
#include <QPixmap>
#include <array>

#include "platform/ui/Symbols.hpp"

namespace {

constexpr double kSymbolPoints = 15;
constexpr int kCursorSide = 22;
// Offsets from the cursor's bottom-left corner, y upwards.
constexpr std::array<std::array<int, 2>, 8> kOutline{{{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 3}, {3, 1}, {3, 2}, {3, 3}}};
constexpr int kHotX = 3;
constexpr int kHotY = 19;

QCursor makeEyedropper()
{
    // White copies shifted around the centre form the outline; the black one must be drawn last to
    // stay on top.
    const QPixmap white = platform::ui::symbolPixmap("eyedropper", kSymbolPoints, Qt::white);
    const QPixmap black = platform::ui::symbolPixmap("eyedropper", kSymbolPoints, Qt::black);
    QPixmap picture(kCursorSide, kCursorSide);
    picture.fill(Qt::transparent);
    if (!white.isNull() && !black.isNull()) {
        QPainter painter(&picture);
        // Pixmap height counts device pixels, while the painter works in logical units.
        const int height = int(white.height() / white.devicePixelRatio());
        // Flips upward offsets: a symbol 15 high at y 2 starts 22 - 2 - 15 = 5 from the top.
        auto at = [&](int x, int y) { return QPoint(x, kCursorSide - y - height); };
        for (const auto& [x, y] : kOutline)
            painter.drawPixmap(at(x, y), white);
        painter.drawPixmap(at(2, 2), black);
    }
    return QCursor(picture, kHotX, kCursorSide - kHotY);
}

} // namespace

PlayerImageView::PlayerImageView(QWidget* parent) : QWidget(parent) { }

void PlayerImageView::setImage(QImage image)
{
    m_image = std::move(image);
    update();
}

void PlayerImageView::setPicking(bool picking)
{
    m_picking = picking;
    if (picking)
        setCursor(eyedropperCursor());
    else
        unsetCursor();
}

const QCursor& PlayerImageView::eyedropperCursor()
{
    // Built on first use because a QPixmap needs the application object to exist.
    static const QCursor cursor = makeEyedropper();
    return cursor;
}

void PlayerImageView::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(rect()), m_image);
}
