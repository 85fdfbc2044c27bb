/*
 * Draws a check box with its title cut to the style's contents rectangle, and lowers the minimum
 * width to match.
 */
#include "app/controls/ElidedCheckBox.hpp"

#include <QStyleOptionButton>
#include <QStylePainter>

#include "app/controls/ElidedLabel.hpp"

ElidedCheckBox::ElidedCheckBox(const QString& title, QWidget* parent) : QCheckBox(title, parent)
{
    // A check box asks for its whole title by default; this one may be given less.
    setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
}

QRect ElidedCheckBox::titleRect() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
}

QString ElidedCheckBox::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(0, titleRect().width() - 2));
}

QSize ElidedCheckBox::minimumSizeHint() const
{
    const QSize whole = QCheckBox::minimumSizeHint();
    if (text().isEmpty())
        return whole;
    // Swaps the full title's width for the shortest one's: 120 in all with a 90 title and a least
    // of 25 gives 55. The min() below keeps a very short title from asking for more than its whole
    // width.
    const int shortened = whole.width() - fontMetrics().horizontalAdvance(text()) + elided::leastWidth(fontMetrics());
    return {std::min(whole.width(), shortened), whole.height()};
}

void ElidedCheckBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Only the style option is changed, so text() stays whole.
    option.text = shownText();
    painter.drawControl(QStyle::CE_CheckBox, option);
}
