/*
 * Copies a tool's settings out of a grade, giving defaults where none are stored, so an absent
 * tool and one at its defaults read the same.
 */
#include "app/inspector/PanelValues.hpp"

namespace panel_values {

ResolvePrimaries primaries(const Grade& settings) { return settings.primaries.value_or(ResolvePrimaries()); }

AdvancedWhiteBalance advancedBalance(const Grade& settings)
{
    return settings.advancedBalance.value_or(AdvancedWhiteBalance());
}

WindowSettings shapes(const Grade& settings) { return settings.windows.value_or(WindowSettings()); }

ToneCurve curve(const Grade& settings, CurveChannel channel)
{
    // The channel can be missing in two ways, no curves at all or no entry in the map, and both
    // end at the neutral curve.
    if (settings.curves)
        if (const auto found = settings.curves->find(channel); found != settings.curves->end())
            return found->second;
    return ToneCurve::neutral();
}

} // namespace panel_values
