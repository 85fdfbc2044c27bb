#pragma once
// What each grading panel that reports its whole value shows of a flow's settings. Such a panel
// builds every edit on what it was last shown, so the controller takes the edit only while the
// selected flow still holds that value: an edit built on another flow's values would copy them
// onto this one.

#include "core/model/AdvancedWhiteBalance.hpp"
#include "core/model/Grade.hpp"
#include "core/model/ResolvePrimaries.hpp"
#include "core/model/ToneCurve.hpp"
#include "core/model/WindowSettings.hpp"

namespace panel_values {

ResolvePrimaries primaries(const Grade& settings);
AdvancedWhiteBalance advancedBalance(const Grade& settings);
WindowSettings shapes(const Grade& settings);
ToneCurve curve(const Grade& settings, CurveChannel channel);

} // namespace panel_values
