/*
 * Builds the small colour buttons from the fixed swatch table. The row is both the table index and
 * the "tag" property, so a click handler can find the swatch from the button.
 */
#include "app/inspector/HueSwatches.hpp"

#include "platform/ui/Colors.hpp"

QColor HueSwatch::color() const { return platform::ui::calibratedRGB(red, green, blue); }

QPushButton* hueSwatchButton(std::size_t row)
{
    // A row outside the table throws std::out_of_range before a button is allocated.
    const HueSwatch& swatch = hueSwatches.at(row);
    auto* button = new QPushButton;
    button->setFlat(true);
    button->setProperty("tag", int(row));
    button->setFixedSize(13, 13);
    button->setToolTip(QStringLiteral("Add a point on ") + swatch.name);
    button->setAccessibleName(QStringLiteral("Add ") + swatch.name + QStringLiteral(" point"));
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; border: none; border-radius: 2px; }").arg(swatch.color().name()));
    return button;
}
