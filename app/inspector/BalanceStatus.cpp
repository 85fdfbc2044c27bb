/*
 * Builds the status-line sentences for three white-balance eyedroppers: a prompt before the click
 * and a result after it. Each result formats its numbers first and then adds a closing remark if
 * the pick could not reach neutral. The functions keep no state, so they can be called in any
 * order.
 */
#include "app/inspector/BalanceStatus.hpp"

#include <string>

#include "platform/ui/NumberText.hpp"

namespace balance_status {

namespace {

QString fixed(double value, int decimals) { return QString::fromStdString(platform::ui::formatFixed(value, decimals)); }

// "%+.*f": a sign always, as printf writes it (so a rounded-away negative stays "-0.00").
QString signedFixed(double value, int decimals)
{
    // The sign is judged on the rounded text, not the number: -0.001 at two decimals gives "-0.00"
    // and gets no plus, while 0.25 becomes "+0.25".
    const std::string text = platform::ui::formatFixed(value, decimals);
    return QString::fromStdString(text.starts_with('-') ? text : "+" + text);
}

} // namespace

QString primariesPrompt() { return QStringLiteral("White Balance: click something white or gray in the player"); }

QString basicPrompt() { return QStringLiteral("Automatic White Balance: click something white or gray in the player"); }

QString advancedPrompt()
{
    return QStringLiteral("Get Color: click something that should be gray or white in the player");
}

QString primariesPick(double temperature, double tint, bool neutral)
{
    // Temperature has one decimal here and no plus sign, unlike the basic pick, which shows both
    // values signed with two decimals.
    QString text = QStringLiteral("White Balance: Temp %1, Tint %2").arg(fixed(temperature, 1), fixed(tint, 2));
    if (!neutral)
        text += QStringLiteral(" (as close as Temp and Tint go)");
    return text;
}

QString basicPick(double temperature, double tint, bool neutral)
{
    QString text = QStringLiteral("Automatic White Balance: Temperature %1, Tint %2")
                       .arg(signedFixed(temperature, 2), signedFixed(tint, 2));
    if (!neutral)
        text += QStringLiteral(" (as close as Temperature and Tint go)");
    return text;
}

QString advancedPick(const AdvancedWhiteBalance& value, bool neutral)
{
    // Shows the product, not the stored channel: red 0.5 at intensity 0.5 reads "+0.25".
    QString text = QStringLiteral("Get Color: R %1, G %2, B %3 stops")
                       .arg(signedFixed(value.red * value.intensity, 2), signedFixed(value.green * value.intensity, 2),
                            signedFixed(value.blue * value.intensity, 2));
    if (!neutral)
        text += QStringLiteral(" (as close as the wheel goes)");
    return text;
}

} // namespace balance_status
