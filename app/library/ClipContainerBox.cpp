#include "app/library/ClipContainerBox.hpp"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "app/library/ClipCard.hpp"
#include "platform/ui/Colors.hpp"
#include "platform/ui/Fonts.hpp"

ClipContainerBox::ClipContainerBox(const QString& text, int cards, QWidget* parent) : QWidget(parent)
{
    const int rowWidth = cards * ClipCard::cardSize.width() + std::max(0, cards - 1) * cardSpacing;
    setFixedSize(rowWidth + 2 * side, header + ClipCard::cardSize.height() + margin);

    title = new QLabel(this);
    title->setFont(platform::ui::systemFont(12));
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, platform::ui::secondaryLabelColor());
    title->setPalette(palette);
    title->setToolTip(text);
    const int titleWidth = width() - 12 - 8;
    title->setGeometry(12, 5, titleWidth, 16);
    title->setText(title->fontMetrics().elidedText(text, Qt::ElideRight, titleWidth));
    setAccessibleName(text);
}

void ClipContainerBox::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(platform::ui::calibratedWhite(0.16));
    // A long run's box is far wider than the strip shows: it is filled over the exposed part only,
    // reaching past it by more than the corner radius, so that only the box's own ends show rounded.
    constexpr int reach = 16;
    const QRect exposed = event->rect();
    const int left = exposed.left() - reach <= 0 ? 0 : exposed.left() - reach;
    const int right = exposed.right() + 1 + reach >= width() ? width() : exposed.right() + 1 + reach;
    painter.drawRoundedRect(QRectF(left, 0, right - left, height()), 12, 12);
}
