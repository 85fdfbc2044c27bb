/*
 * Writes, removes and links the tone curves of a grade, and converts between slider percentages
 * and curve strength. A store edits a copy of the dictionary and puts it back, or unsets it when
 * nothing remains.
 */
#include "app/inspector/CurveStorage.hpp"

#include <cmath>

#include "core/model/JsonCoding.hpp"

namespace curve_storage {

bool removes(const ToneCurve& curve) { return curve.isIdentity() && curve.strength() > 0; }

void store(Grade& grade, CurveChannel channel, const ToneCurve& curve)
{
    std::map<CurveChannel, ToneCurve> curves = grade.curves.value_or(std::map<CurveChannel, ToneCurve>{});
    const std::vector<CurveChannel> written =
        grade.curvesAreLinked() ? json::allCases<CurveChannel>() : std::vector<CurveChannel>{channel};
    // Decided once, so linked channels are all erased or all written.
    const bool remove = removes(curve);
    for (const CurveChannel c : written) {
        if (remove)
            curves.erase(c);
        else
            curves[c] = curve;
    }
    if (curves.empty())
        grade.curves.reset();
    else
        grade.curves = std::move(curves);
}

void toggleLink(Grade& grade) { grade.curvesLinked = !grade.curvesAreLinked(); }

std::optional<double> intensityOf(double slider)
{
    // Rounding comes first: 49.6 stores 0.5, while 99.5 becomes 100 and stores none.
    const double v = std::round(slider) / 100.0;
    if (v >= 1.0)
        return std::nullopt;
    return v;
}

double sliderValue(const ToneCurve* curve) { return curve ? 100.0 * curve->strength() : 100.0; }

} // namespace curve_storage
