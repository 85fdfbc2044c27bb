/*
 * Creates the palettes' symbol buttons and number fields and colours their icons. The tint is
 * drawn into the icon's pixmap, so it does not follow the checked state by itself: code that
 * toggles an eyedropper must call tintPicker afterwards, as turnPickerOff does.
 */
#include "app/inspector/PaletteButtons.hpp"

#include <QIcon>

#include "app/controls/SharedUI.hpp"
#include "platform/ui/Colors.hpp"
#include "platform/ui/Fonts.hpp"
#include "platform/ui/Symbols.hpp"

QPushButton* paletteButton(std::string_view symbol, double points, const QColor& tint, const QString& toolTip,
                           QSize size)
{
    // The button has no parent yet; the caller has to put it in a layout or parent it, or Qt will
    // not delete it.
    auto* button = new QPushButton;
    button->setFlat(true);
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    button->setFixedSize(size);
    tintSymbol(button, symbol, points, tint);
    return button;
}

void tintSymbol(QPushButton* button, std::string_view symbol, double points, const QColor& tint)
{
    button->setIcon(QIcon(platform::ui::symbolPixmap(symbol, points, tint)));
    // Adding 0.5 before the cut rounds to the nearest whole size: 12.5 gives 13, 12.4 gives 12.
    button->setIconSize(QSize(int(points + 0.5), int(points + 0.5)));
}

void tintPicker(QPushButton* button, std::string_view symbol, double points)
{
    tintSymbol(button, symbol, points, button->isChecked() ? accent() : platform::ui::secondaryLabelColor());
}

void turnPickerOff(QPushButton* button, std::string_view symbol, double points)
{
    if (!button)
        return;
    // The state must change before the tint, because tintPicker reads isChecked.
    button->setChecked(false);
    tintPicker(button, symbol, points);
}

void styleNumberField(ScrubField* field, int width)
{
    field->setAlignment(Qt::AlignRight);
    field->setFont(platform::ui::monospacedDigitFont(11));
    field->setFrame(false);
    field->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; }").arg(platform::ui::calibratedWhite(0.045).name()));
    field->setFixedWidth(width);
}
