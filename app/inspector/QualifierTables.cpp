/*
 * Maps the mask page's fields, toggles and range strips onto the members of QualifierSettings. A
 * field edit goes from tag to place with fieldAt, from text to number with typedValue, and into
 * the settings with storeField, which clamps. Strips bypass the field table: stripValues and
 * storeStrip move four numbers at once in their own order, without clamping. Group and strip
 * numbers agree: 0 is hue, 1 saturation and 2 luminance.
 */
#include "app/inspector/QualifierTables.hpp"

#include <algorithm>
#include <cmath>

#include "platform/ui/NumberText.hpp"

namespace qualifier_tables {

namespace {

using Member = double QualifierSettings::*;

// Makes a 0 to 100 field over one member; both lambdas capture the member pointer by value, so
// they stay valid after this function returns.
QualifierField plain(const char* name, const char* tip, Member member)
{
    return {QString::fromUtf8(name),
            QString::fromUtf8(tip),
            0,
            100,
            [member](const QualifierSettings& q) { return q.*member; },
            [member](QualifierSettings& q, double value) { q.*member = value; }};
}

// The high soft edges read their low one while unset; storing sets them.
QualifierField highSoft(std::optional<double> QualifierSettings::*member, Member fallback)
{
    // While the high edge is unset the field follows the low one: with satSoft at 20 it shows 20.
    // Storing 30 here sets the high edge alone, and later changes to satSoft no longer show in it.
    return {QStringLiteral("H Soft"),
            QStringLiteral("Fade at High"),
            0,
            100,
            [member, fallback](const QualifierSettings& q) { return (q.*member).value_or(q.*fallback); },
            [member](QualifierSettings& q, double value) { q.*member = value; }};
}

} // namespace

const std::array<std::vector<QualifierField>, kGroupCount>& fieldSpecs()
{
    // A field's position is its index in the tag, so moving one changes which tag names it. H Soft
    // stands before L Soft here, whereas the strips put the low soft edge before the high one.
    static const std::array<std::vector<QualifierField>, kGroupCount> specs{
        std::vector<QualifierField>{
            plain("Center", "Hue at the middle of the selection, as its place on the bar",
                  &QualifierSettings::hueCenter),
            plain("Width", "How wide a band of hues is selected (100: all)", &QualifierSettings::hueWidth),
            plain("Soft", "How gradually the selection fades at its edges", &QualifierSettings::hueSoft)},
        std::vector<QualifierField>{plain("Low", "Least saturation selected", &QualifierSettings::satLow),
                                    plain("High", "Most saturation selected", &QualifierSettings::satHigh),
                                    highSoft(&QualifierSettings::satHighSoft, &QualifierSettings::satSoft),
                                    plain("L Soft", "Fade at Low", &QualifierSettings::satSoft)},
        std::vector<QualifierField>{
            plain("Low", "Darkest level selected (50 is black, 75 white)", &QualifierSettings::lumLow),
            plain("High", "Brightest level selected (50 is black, 75 white)", &QualifierSettings::lumHigh),
            highSoft(&QualifierSettings::lumHighSoft, &QualifierSettings::lumSoft),
            plain("L Soft", "Fade at Low", &QualifierSettings::lumSoft)},
    };
    return specs;
}

const std::array<QualifierCheck, 5>& checks()
{
    // The two matte toggles must stay first, as kMatteChecks counts them from the start; the use
    // toggles after them follow group order.
    static const std::array<QualifierCheck, 5> rows{{
        {QStringLiteral("Highlight"), &QualifierSettings::highlight,
         QStringLiteral("Show the selection in the player: the rest in gray (Quorin Pro only)")},
        {QStringLiteral("Invert"), &QualifierSettings::invert,
         QStringLiteral("Change everything except the selection")},
        {QStringLiteral("Hue"), &QualifierSettings::useHue, QStringLiteral("Select by hue")},
        {QStringLiteral("Saturation"), &QualifierSettings::useSaturation, QStringLiteral("Select by saturation")},
        {QStringLiteral("Luminance"), &QualifierSettings::useLuminance, QStringLiteral("Select by luminance")},
    }};
    return rows;
}

// Each group has room for ten tags: group 1, index 2 is 512. An eleventh field would run into the
// next group's tags.
int fieldTag(int group, int index) { return kFieldTagBase + 10 * group + index; }

std::optional<FieldPlace> fieldAt(int tag)
{
    // Truncating division keeps 491...499 at group 0 with a negative index, refused below.
    const int group = (tag - kFieldTagBase) / 10;
    // Tag 523 gives group 2, index 3, the luminance L Soft. Tag 503 gives group 0, index 3, which
    // is refused because hue has only three fields.
    const int index = (tag - kFieldTagBase) % 10;
    if (group < 0 || group >= kGroupCount || index < 0 || std::size_t(index) >= fieldSpecs()[group].size())
        return std::nullopt;
    return FieldPlace{group, index};
}

std::optional<double> typedValue(const QString& text)
{
    const std::optional<double> value = platform::ui::parseNumber(text.toStdString());
    // NaN has to be stopped here, because the clamp in storeField would let it through: its
    // comparisons with NaN are false and return the value unchanged.
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

void storeField(QualifierSettings& q, FieldPlace place, double value)
{
    // The place is not checked, so it must be one that fieldAt returned or otherwise lie inside
    // the table.
    const QualifierField& field = fieldSpecs()[std::size_t(place.group)][std::size_t(place.index)];
    field.set(q, std::min(std::max(value, field.lower), field.upper));
}

qualifier_range::Values stripValues(const QualifierSettings& q, int strip)
{
    // Hue is described by centre and width, the other strips by low and high ends. Any number
    // other than 0 and 1 means luminance, here and in storeStrip.
    switch (strip) {
    case 0: return {q.hueCenter, q.hueWidth, q.hueSoft, q.hueSoft};
    case 1: return {q.satLow, q.satHigh, q.satSoft, q.satHighSoftValue()};
    default: return {q.lumLow, q.lumHigh, q.lumSoft, q.lumHighSoftValue()};
    }
}

void storeStrip(QualifierSettings& q, int strip, const qualifier_range::Values& v)
{
    switch (strip) {
    case 0:
        q.hueCenter = v[0];
        q.hueWidth = v[1];
        // The fourth value is ignored, since hue has one softness for both edges.
        q.hueSoft = v[2];
        break;
    case 1:
        q.satLow = v[0];
        q.satHigh = v[1];
        q.satSoft = v[2];
        // Storing makes the optional high edge set even if the drag moved another handle, so from
        // then on it no longer follows the low edge.
        q.satHighSoft = v[3];
        break;
    default:
        q.lumLow = v[0];
        q.lumHigh = v[1];
        q.lumSoft = v[2];
        q.lumHighSoft = v[3];
    }
}

void resetStrip(QualifierSettings& q, int strip)
{
    const QualifierSettings neutral;
    // Going through the strip functions resets exactly the members a drag can change, but leaves
    // the optional edges holding a number, hence the assignments below.
    storeStrip(q, strip, stripValues(neutral, strip));
    // The optional high soft edges go back to what a neutral qualifier holds, unset included.
    if (strip == 1)
        q.satHighSoft = neutral.satHighSoft;
    else if (strip != 0)
        q.lumHighSoft = neutral.lumHighSoft;
}

} // namespace qualifier_tables
