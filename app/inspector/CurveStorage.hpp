#pragma once
// How the custom curve controls write a grade's tone curves: a curve on the diagonal means "no
// curve", and linked curves are written to all four channels at once.

#include <optional>

#include "core/model/Grade.hpp"
#include "core/model/ToneCurve.hpp"

namespace curve_storage {

// A curve on the diagonal at some strength has no effect and is dropped; one at intensity 0 is
// kept so that its shape survives.
bool removes(const ToneCurve& curve);
// Stores `curve` for `channel`, or for every channel when the grade's curves are linked; the
// dictionary becomes unset once empty.
void store(Grade& grade, CurveChannel channel, const ToneCurve& curve);
// The link button: a definite true or false from then on; no curve is copied.
void toggleLink(Grade& grade);
// The intensity slider (0...100) as a curve intensity: whole percents, none at full strength.
std::optional<double> intensityOf(double slider);
// The slider position that shows a channel's curve (100 without one).
double sliderValue(const ToneCurve* curve);

} // namespace curve_storage
