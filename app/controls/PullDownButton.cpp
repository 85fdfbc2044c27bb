/*
 * Sizes and paints a push button by hand so that it is only as wide as its title and arrow need.
 * sizeHint and paintEvent use the same constants and have to agree, or the title gets elided at
 * its natural size.
 */
#include "app/controls/PullDownButton.hpp"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

constexpr int kArrowHeight = 3;
constexpr int kVerticalPadding = 3;

} // namespace

// The button owns the menu, which starts empty and is filled through menu().
PullDownButton::PullDownButton(QWidget* parent) : QPushButton(parent) { setMenu(new QMenu(this)); }

QSize PullDownButton::sizeHint() const
{
    // A title 40 wide gives 6 + 40 + 2 + 5 = 53.
    const QFontMetrics metrics = fontMetrics();
    return {2 * kPadding + metrics.horizontalAdvance(text()) + kArrowGap + kArrowWidth,
            metrics.height() + 2 * kVerticalPadding};
}

QSize PullDownButton::minimumSizeHint() const { return sizeHint(); }

void PullDownButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // A flat button gets its bevel only while it is held down.
    if (!isFlat() || isDown())
        painter.drawPrimitive(QStyle::PE_PanelButtonCommand, option);
    const QRect inside = rect().adjusted(kPadding, 0, -kPadding, 0);
    const QRect title(inside.left(), inside.top(), inside.width() - kArrowGap - kArrowWidth, inside.height());
    painter.drawItemText(title, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(),
                         fontMetrics().elidedText(text(), Qt::ElideRight, title.width()), QPalette::ButtonText);
    // A small downward arrow, centred on the title's middle.
    const double left = inside.right() + 1 - kArrowWidth;
    // The 0.5 makes up for the integer centre: at height 19 that is 9, so the arrow spans 8 to 11
    // around 9.5.
    const double top = rect().center().y() - kArrowHeight / 2.0 + 0.5;
    QPainterPath arrow;
    arrow.moveTo(left, top);
    arrow.lineTo(left + kArrowWidth, top);
    arrow.lineTo(left + kArrowWidth / 2.0, top + kArrowHeight);
    arrow.closeSubpath();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(arrow, palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
}
