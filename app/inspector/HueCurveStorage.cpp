/*
 * Keeps a grade's hue curves in their smallest form and translates between a curve's own axis and
 * what the point fields show. Storing drops curves that count as removed, and reading supplies a
 * default for a kind with no entry. Periodic kinds have a hue axis in degrees that is shifted for
 * display and shifted back for typed text; the other kind uses luma unchanged.
 */
#include "app/inspector/HueCurveStorage.hpp"

#include <cmath>
#include <numbers>

#include "core/model/HueCurveSet.hpp"
#include "platform/ui/NumberText.hpp"

namespace hue_storage {

namespace {

// The hue axis starts at pure red, 30 degrees past the chroma plane's first axis.
constexpr double kHueOrigin = 30;

double wrapped(double degrees)
{
    // fmod keeps the sign of its input, so -30 stays -30 here and becomes 330 on the next line.
    const double r = std::fmod(degrees, 360.0);
    return r < 0 ? r + 360.0 : r;
}

} // namespace

bool removes(HueCurveKind kind, const HueCurve& curve)
{
    if (curve.inputs.empty())
        return true;
    // A periodic curve with any point is kept, even a flat one. A luma curve with a third point is
    // kept too, so a point just added to a flat curve is not lost.
    return !hueCurveKind::periodic(kind) && curve.inputs.size() == 2 && curve.isIdentity(kind);
}

void store(Grade& grade, HueCurveKind kind, const HueCurve& curve)
{
    std::map<HueCurveKind, HueCurve> curves = grade.hueCurves.value_or(std::map<HueCurveKind, HueCurve>{});
    if (removes(kind, curve))
        curves.erase(kind);
    else
        curves[kind] = curve;
    if (curves.empty())
        grade.hueCurves.reset();
    else
        grade.hueCurves = std::move(curves);
}

HueCurve shown(const Grade& grade, HueCurveKind kind)
{
    if (grade.hueCurves) {
        const auto found = grade.hueCurves->find(kind);
        if (found != grade.hueCurves->end())
            return found->second;
    }
    if (hueCurveKind::periodic(kind))
        return HueCurve();
    return HueCurve{{0, 1}, {1, 1}};
}

std::set<HueCurveKind> used(const Grade& grade)
{
    std::set<HueCurveKind> kinds;
    if (grade.hueCurves)
        for (const auto& [kind, curve] : *grade.hueCurves)
            if (!curve.inputs.empty())
                kinds.insert(kind);
    return kinds;
}

// Axis hue 200 shows as 456 - 360 = 96; axisHue takes 96 to -160 and wraps it back to 200.
double displayedHue(double axis) { return wrapped(axis + kDisplayedHueOffset); }

double axisHue(double displayed) { return wrapped(displayed - kDisplayedHueOffset); }

FieldFormat fieldFormat(HueCurveKind kind)
{
    FieldFormat f;
    const bool periodic = hueCurveKind::periodic(kind);
    f.inputCaption = periodic ? QStringLiteral("Input Hue") : QStringLiteral("Input Lum");
    switch (kind) {
    case HueCurveKind::hueHue: f.valueCaption = QStringLiteral("Hue Rotate"); break;
    case HueCurveKind::hueLum: f.valueCaption = QStringLiteral("Lum Gain"); break;
    case HueCurveKind::hueSat:
    case HueCurveKind::lumSat: f.valueCaption = QStringLiteral("Saturation"); break;
    }
    if (periodic) {
        f.inputStep = 0.5;
        f.inputDecimals = 2;
        // The range spans several turns because typedInput wraps the number: typing -30 gives
        // -286, which lands on axis hue 74.
        f.inputRange = {-720, 720};
    } else {
        f.inputStep = 0.002;
        f.inputDecimals = 3;
        f.inputRange = {0, hueCurveKind::span(kind)};
    }
    f.valueStep = kind == HueCurveKind::hueHue ? 0.5 : 0.005;
    f.valueDecimals = 2;
    const hueCurveKind::Range range = hueCurveKind::range(kind);
    f.valueRange = {range.lower, range.upper};
    return f;
}

QString inputText(HueCurveKind kind, double input)
{
    const bool periodic = hueCurveKind::periodic(kind);
    // The digits, 2 for hue and 3 for luma, must agree with inputDecimals in fieldFormat.
    return QString::fromStdString(platform::ui::formatFixed(periodic ? displayedHue(input) : input, periodic ? 2 : 3));
}

std::optional<double> typedInput(HueCurveKind kind, const QString& text)
{
    const std::optional<double> typed = platform::ui::parseNumber(text.toStdString());
    if (!typed)
        return std::nullopt;
    // A luma value is returned as typed; no range is applied at this step.
    return hueCurveKind::periodic(kind) ? axisHue(*typed) : *typed;
}

double axisPosition(HueCurveKind kind, const RGB& colour)
{
    if (!hueCurveKind::periodic(kind))
        return dot(HueCurveSet::luma, colour);
    const double angle = std::atan2(dot(HueCurveSet::v, colour), dot(HueCurveSet::u, colour));
    // atan2 gives -180 to 180 degrees, so the shifted hue lies between -210 and 150 and one added
    // turn is enough. An angle of 10 becomes -20, then 340.
    double hue = angle * 180.0 / std::numbers::pi - kHueOrigin;
    if (hue < 0)
        hue += 360.0;
    return hue;
}

} // namespace hue_storage
