#pragma once
// How the hue-curve controls write and show a grade's hue curves: which curves count as removed,
// the curve shown for a kind without one, the selected point's fields and the hue the input field
// displays.

#include <QString>
#include <set>

#include "app/controls/ScrubField.hpp"
#include "core/model/Grade.hpp"
#include "core/model/HueCurve.hpp"
#include "core/model/Vec3.hpp"

namespace hue_storage {

// The input field shows axis position x as (x + offset) mod 360.
inline constexpr double kDisplayedHueOffset = 256;

// An empty curve, or a Lum vs Sat curve back at its two neutral end points, stores nothing.
bool removes(HueCurveKind kind, const HueCurve& curve);
// Sets or removes the kind's entry; the dictionary becomes unset once empty.
void store(Grade& grade, HueCurveKind kind, const HueCurve& curve);
// The stored curve, or what a kind without one shows: an empty curve on the hue axis, the flat
// two-point curve at 1 for Lum vs Sat.
HueCurve shown(const Grade& grade, HueCurveKind kind);
// The kinds whose stored curve has at least one point.
std::set<HueCurveKind> used(const Grade& grade);

double displayedHue(double axis);
double axisHue(double displayed);

// The captions, steps, digits and ranges of the two point fields for a kind.
struct FieldFormat {
    QString inputCaption;
    QString valueCaption;
    double inputStep = 0;
    int inputDecimals = 0;
    ScrubField::Range inputRange;
    double valueStep = 0;
    int valueDecimals = 2;
    ScrubField::Range valueRange;
};
FieldFormat fieldFormat(HueCurveKind kind);

// The selected point's input as the field shows it.
QString inputText(HueCurveKind kind, double input);
// A typed input back on the curve's axis; none when the text is not a number.
std::optional<double> typedInput(HueCurveKind kind, const QString& text);

// Where a colour at the hue curves' point lies on the kind's axis: its hue, or its luma.
double axisPosition(HueCurveKind kind, const RGB& colour);

} // namespace hue_storage
