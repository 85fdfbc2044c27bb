/*
 * Shared plumbing for the inspector's slider rows: it tags controls with their row, reads a number
 * back from whichever control sent a change, and shows a value in slider and field together.
 * Reading yields an optional, so a handler can tell an unusable entry from a real 0.
 */
#include "app/inspector/ControlRow.hpp"

#include <QVariant>
#include <algorithm>
#include <cmath>

#include "app/controls/ScrubField.hpp"
#include "app/controls/ValueSlider.hpp"
#include "platform/ui/NumberText.hpp"

namespace inspector {

double ValueRange::clamp(double value) const { return std::min(std::max(value, lower), upper); }

void setTag(QObject* control, int tag) { control->setProperty("tag", tag); }

int tagOf(const QObject* control)
{
    // A null control and one without the property both end as an invalid variant, and so as -1,
    // which cannot be mistaken for row 0.
    const QVariant tag = control ? control->property("tag") : QVariant();
    return tag.isValid() ? tag.toInt() : -1;
}

std::optional<double> typedValue(const QString& text)
{
    const std::string utf8 = text.toStdString();
    return platform::ui::parseNumber(utf8);
}

std::optional<double> sliderValue(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> senderValue(const QWidget* sender)
{
    if (const auto* slider = dynamic_cast<const ValueSlider*>(sender))
        return sliderValue(slider->doubleValue());
    if (const auto* field = dynamic_cast<const QLineEdit*>(sender))
        return typedValue(field->text());
    return std::nullopt;
}

void showRow(ValueSlider* slider, ScrubField* field, double value, const QString& text)
{
    if (slider)
        slider->setDoubleValue(value);
    // Replacing the text while the user types would wipe out a half-entered number; the slider is
    // still updated.
    if (field && !field->isTyping())
        field->setText(text);
}

QString rowText(double value, int decimals, bool sign)
{
    std::string text = platform::ui::formatFixed(value, decimals);
    // Looks at the formatted text, so a small negative rounded to "-0.00" keeps its minus and gets
    // no plus.
    if (sign && !text.empty() && text.front() != '-')
        text.insert(text.begin(), '+');
    return QString::fromStdString(text);
}

QString fieldTip(const QString& name) { return name + ": drag to change (Option for fine steps), click to type"; }

QString tipLabel(const QString& tip)
{
    // "Gamut: the input" gives "Gamut".
    const qsizetype colon = tip.indexOf(':');
    return colon < 0 ? tip : tip.left(colon);
}

} // namespace inspector
