/*
 * Draws a combo box in two steps so that its title can be cut to the edit field's width, and works
 * out a minimum width from the shortest title.
 */
#include "app/controls/ElidedPopup.hpp"

#include <QStyleOptionComboBox>
#include <QStylePainter>

#include "app/controls/ElidedLabel.hpp"

ElidedPopup::ElidedPopup(QWidget* parent) : QComboBox(parent) { }

QRect ElidedPopup::titleRect() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
}

QString ElidedPopup::shownText() const
{
    // The max() keeps the width from going negative when the style leaves almost no room for the
    // title.
    return fontMetrics().elidedText(currentText(), Qt::ElideRight, std::max(0, titleRect().width() - 2));
}

QSize ElidedPopup::minimumSizeHint() const
{
    // The frame and the arrow as the style draws them around the shortest title.
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QSize title(elided::leastWidth(fontMetrics()), fontMetrics().height());
    const QSize least = style()->sizeFromContents(QStyle::CT_ComboBox, &option, title, this);
    // The smaller width wins, so this never raises the base class's minimum.
    return {std::min(least.width(), QComboBox::minimumSizeHint().width()), QComboBox::minimumSizeHint().height()};
}

void ElidedPopup::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The frame and arrow come first, then the label over them. The shortened text goes only into
    // the option; the chosen item is unchanged.
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = shownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
