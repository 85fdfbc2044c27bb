/*
 * Gives the whole application one dark appearance by setting style, palette and font in turn. Each
 * step first compares the current state with the wanted one and is skipped when they agree. The
 * palette is built afresh on each call from fixed colours, so it can serve as the value to compare
 * with.
 */
#include "platform/ui/DarkLook.hpp"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include "platform/ui/Colors.hpp"
#include "platform/ui/Fonts.hpp"

namespace platform::ui {
namespace {

constexpr double kInterfacePoints = 13;

} // namespace

// Setting a role without a group sets it for the active, inactive and disabled groups alike. The
// disabled colours must therefore come last, or the general ones would overwrite them.
QPalette darkPalette()
{
    QPalette palette;
    const QColor window = calibratedWhite(0.11);
    const QColor base = calibratedWhite(0.075);
    const QColor button = calibratedWhite(0.17);
    const QColor text = calibratedWhite(0.86);
    const QColor dimmed = calibratedWhite(0.42);
    const QColor highlight = calibratedRGB(0.24, 0.44, 0.40);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, calibratedWhite(0.1));
    palette.setColor(QPalette::ToolTipBase, calibratedWhite(0.2));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, dimmed);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, calibratedRGB(1.0, 0.35, 0.3));
    palette.setColor(QPalette::Light, calibratedWhite(0.26));
    palette.setColor(QPalette::Midlight, calibratedWhite(0.21));
    palette.setColor(QPalette::Mid, calibratedWhite(0.14));
    palette.setColor(QPalette::Dark, calibratedWhite(0.05));
    palette.setColor(QPalette::Shadow, calibratedWhite(0.0));
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, calibratedWhite(1.0));
    palette.setColor(QPalette::Link, accentColor());
    // Disabled text falls from white level 0.86 to 0.42, the level of placeholder text.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, dimmed);
    // A selection in a disabled view turns grey instead of green.
    palette.setColor(QPalette::Disabled, QPalette::Highlight, calibratedWhite(0.2));
    return palette;
}

void applyDarkLook(QApplication& application)
{
    // Applied again it changes nothing: a new style would polish every widget made since once more.
    if (application.style()->name().compare("fusion", Qt::CaseInsensitive) != 0)
        if (QStyle* fusion = QStyleFactory::create("Fusion"))
            application.setStyle(fusion);
    // The style is left as it was if Fusion cannot be created; palette and font are still applied.
    if (application.palette() != darkPalette())
        application.setPalette(darkPalette());
    QFont font = application.font();
    // pixelSize is -1 for a font sized in points, so such a font is also replaced. Family and
    // weight stay as they were.
    if (font.pixelSize() != int(kInterfacePoints)) {
        font.setPixelSize(int(kInterfacePoints));
        application.setFont(font);
    }
}

} // namespace platform::ui
