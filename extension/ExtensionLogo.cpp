/*
 * Builds the small widget at the top of the panel. makeLogo tries the bundled drawing first and
 * falls back to coloured text, so the caller gets a widget either way. Whichever is made belongs
 * to the given parent.
 */
#include "extension/ExtensionLogo.hpp"

#include <QLabel>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "platform/paths/Paths.hpp"

namespace extension {
namespace {

constexpr int kNameFontPixels = 17;
constexpr double kNameRed = 0.35;
constexpr double kNameGreen = 0.85;
constexpr double kNameBlue = 0.75;

QWidget* makeImage(QWidget* parent)
{
    const std::filesystem::path file = platform::paths::resource("Logo.svg");
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return nullptr;
    auto* const image = new QSvgWidget(QString::fromStdString(file.string()), parent);
    const QSize size = image->renderer()->defaultSize();
    // A drawing that did not parse, or has no height to divide by below, is dropped here so that
    // makeLogo can turn to the text.
    if (!image->renderer()->isValid() || size.height() <= 0) {
        delete image;
        return nullptr;
    }
    image->renderer()->setAspectRatioMode(Qt::KeepAspectRatio);
    // The width follows the drawing's proportions: a default size of 300 by 60 gives 20 * 300 / 60
    // = 100 pixels.
    image->setFixedSize(int(std::lround(double(kLogoHeight) * size.width() / size.height())), kLogoHeight);
    image->setAccessibleName(QStringLiteral("Quorin Pro"));
    return image;
}

QWidget* makeName(QWidget* parent)
{
    auto* const name = new QLabel(QStringLiteral("QUORIN PRO"), parent);
    QFont font = name->font();
    font.setPixelSize(kNameFontPixels);
    font.setWeight(QFont::Medium);
    name->setFont(font);
    QPalette palette = name->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgbF(kNameRed, kNameGreen, kNameBlue, 1.0));
    name->setPalette(palette);
    return name;
}

} // namespace

QWidget* makeLogo(QWidget* parent)
{
    QWidget* const logo = makeImage(parent);
    return logo ? logo : makeName(parent);
}

} // namespace extension
