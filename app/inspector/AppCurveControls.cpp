// The custom curve controls: the channel's curve stored through the edit funnel (all four channels
// when linked), the link, the intensity slider, the resets, and the grade shown in the editor.

#include <algorithm>

#include "app/inspector/CurveStorage.hpp"
#include "app/inspector/PaletteButtons.hpp"
#include "app/inspector/PanelValues.hpp"
#include "app/shell/App.hpp"
#include "core/model/JsonCoding.hpp"
#include "platform/ui/Colors.hpp"
#include "platform/ui/NumberText.hpp"

namespace {

QString percentText(double value) { return QString::fromStdString(platform::ui::formatFixed(value, 0)); }

} // namespace

// The clamp turns a missing selection into a usable channel: with four channels, -1 gives index 0
// and 7 gives index 3. The selector's segments must therefore follow the order of allCases.
CurveChannel AppDelegate::curveChannel() const
{
    const std::vector<CurveChannel> channels = json::allCases<CurveChannel>();
    const int index = std::clamp(curveChannels->selectedSegment(), 0, int(channels.size()) - 1);
    return channels[std::size_t(index)];
}

// The channel is read before the edit and captured by value with the curve, so the stored change
// does not depend on the selector's later state.
void AppDelegate::setCurve(const ToneCurve& curve)
{
    const CurveChannel channel = curveChannel();
    edit([channel, curve](Grade& grade) { curve_storage::store(grade, channel, curve); });
}

// The refresh comes after the edit because syncCurve() reads the link state back from the grade to
// set the button, its tooltip and the other channels' curves.
void AppDelegate::toggleCurveLink()
{
    edit([](Grade& grade) { curve_storage::toggleLink(grade); });
    syncCurve();
}

// Stores a new intensity only if buildsOnTheFlow() accepts the curve last shown against the one
// the flow holds now; otherwise the slider move is dropped.
void AppDelegate::changeCurveIntensity()
{
    if (!buildsOnTheFlow(shownCurve, panel_values::curve(selectedSettings(), curveChannel())))
        return;
    const double slider = curveIntensity->doubleValue();
    curveIntensityValue->setText(percentText(std::round(slider)));
    // Starting from the editor's curve keeps its points and changes the intensity alone. The
    // unrounded slider value is stored, while the read-out shows a whole number: 62.4 reads as 62.
    ToneCurve curve = curveView->curve();
    curve.intensity = curve_storage::intensityOf(slider);
    curveView->setCurve(curve);
    setCurve(curve);
}

void AppDelegate::resetCurve() { setCurve(ToneCurve::neutral()); }

// Empties the optional map for all channels at once, whereas resetCurve() stores a neutral curve
// for the chosen channel.
void AppDelegate::resetAllCurves()
{
    edit([](Grade& grade) { grade.curves.reset(); });
}

// Loads the editor, slider and link button from the selected flow. A channel with no stored curve
// leaves the pointer null, and sliderValue() then supplies the slider position.
void AppDelegate::syncCurve()
{
    const Grade grade = selectedSettings();
    const std::map<CurveChannel, ToneCurve> curves = grade.curves.value_or(std::map<CurveChannel, ToneCurve>{});
    const CurveChannel channel = curveChannel();
    const auto found = curves.find(channel);
    const ToneCurve* curve = found != curves.end() ? &found->second : nullptr;
    const bool linked = grade.curvesAreLinked();
    curveView->setChannel(channel);
    // Remembered as the base of the next edit: the intensity slider and the editor's changed
    // handler compare it with the flow before storing anything.
    shownCurve = panel_values::curve(grade, channel);
    curveView->setCurve(shownCurve);
    curveView->setOthers(linked ? std::map<CurveChannel, ToneCurve>{} : curves);
    const double intensity = curve_storage::sliderValue(curve);
    curveIntensity->setDoubleValue(intensity);
    curveIntensityValue->setText(percentText(intensity));
    curveLink->setChecked(linked);
    // The tertiary label colour marks the unlinked state.
    tintSymbol(curveLink, "link", 13,
               linked ? platform::ui::calibratedWhite(0.92) : platform::ui::calibratedWhite(1, 0.26));
    curveLink->setToolTip(linked
                              ? QStringLiteral("Y R G B linked: editing one channel edits all four. Click to unlink.")
                              : QStringLiteral("Y R G B unlinked: each channel has its own curve. Click to link."));
}
