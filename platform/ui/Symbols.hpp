#pragma once
// Symbol images: the interface's icons, looked up by symbol name ("eyedropper.halffull") among the
// SVG files of the resources' "icons" folder. Icons are drawn in black; they are shown tinted,
// either in one given colour or, as template images, in the text colour of the widget's palette.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <optional>
#include <string_view>

namespace platform::ui {

// The icon file for a name; none when there is none. Names are letters, digits and dots only.
std::optional<QString> symbolFile(std::string_view name);
bool hasSymbol(std::string_view name);

// The symbol at `points` size (its height and width), tinted. A null pixmap when there is no such
// symbol. The pixmap has the device pixel ratio given, so it stays sharp on dense screens.
QPixmap symbolPixmap(std::string_view name, double points, const QColor& tint, double devicePixelRatio = 1.0);

// A template icon: the symbol in the palette's text colour, dimmed when disabled and in the
// highlighted text colour when checked. A null icon when there is no such symbol.
QIcon symbolIcon(std::string_view name, double points = 16);

// The picture tinted: every pixel takes the tint's colour, with its opacity scaled by how dark it
// was (black stays whole, white becomes a hole).
QImage tinted(const QImage& picture, const QColor& tint);

} // namespace platform::ui
