// The monitoring sync: the three monitoring sections from the selected flow, measured in the curve
// the signal is in there, then the noise, HSL-mask and matte syncs that follow them.

#include <QCheckBox>
#include <QComboBox>

#include "app/inspector/InspectorLook.hpp"
#include "app/inspector/MonitorRows.hpp"
#include "app/shell/App.hpp"
#include "platform/ui/Colors.hpp"

namespace {

// Copies the selected flow's monitoring settings into the controls and stores nothing itself.
// syncMonitors reads the signal's curve and the grade, fills Mid Gray and Skin False Color, passes
// the same signal space to syncFalseColor, and then runs the noise, qualifier and matte syncs.
// Missing settings are read as defaults, and a missing transfer as the signal's own curve. Tables
// and controls are matched by index, up to the shorter of the two.
void selectMeasure(QComboBox* popup, const std::optional<Transfer>& choice, Transfer signal)
{
    if (!popup)
        return;
    popup->setCurrentIndex(inspector::measureIndex(choice));
    // Item 0 is the Auto entry. Its title depends on the signal's curve, so it has to be renewed
    // on each sync even when the choice stays the same.
    popup->setItemText(0, inspector::autoTitle(signal));
}

template<class Settings, std::size_t N>
void showBoxes(const std::array<inspector::CheckSpec<Settings>, N>& checks,
               const std::vector<QPointer<QCheckBox>>& boxes, const Settings& settings)
{
    for (std::size_t i = 0; i < checks.size() && i < boxes.size(); ++i)
        if (boxes[i])
            boxes[i]->setChecked(checks[i].key.get(settings));
}

template<class Settings, std::size_t N>
void showRows(const std::array<inspector::SliderSpec<Settings>, N>& specs,
              const std::vector<QPointer<ResettableSlider>>& sliders, const std::vector<QPointer<ScrubField>>& fields,
              const Settings& settings, std::optional<std::pair<std::size_t, double>> shown = std::nullopt)
{
    for (std::size_t i = 0; i < specs.size() && i < sliders.size(); ++i) {
        // shown replaces the value of a single row: with (3, 0.4), row 3 reads 0.4 and the other
        // rows still come from the settings.
        const double value = shown && shown->first == i ? shown->second : specs[i].key.get(settings);
        inspector::showRow(sliders[i], i < fields.size() ? fields[i].data() : nullptr, value,
                           inspector::rowText(value, specs[i].decimals));
    }
}

} // namespace

void AppDelegate::syncMonitors()
{
    // Leaving here also skips the noise, qualifier and matte syncs at the end, not just the
    // monitoring sections.
    if (!midGraySection || !flowEditor().validFlow(selectedFlow))
        return;
    const ColorEngine::Prepared::SignalSpace space = selectedSignalSpace();
    const Grade settings = selectedSettings();

    const MidGraySettings m = settings.midGray.value_or(MidGraySettings());
    const Transfer curve = m.transfer.value_or(space.transfer);
    const double code = inspector::midGrayCode(curve);
    // The LUT flag is passed on only in Auto. Once a curve is chosen by hand, the text no longer
    // depends on what was found before this flow.
    midGrayInfo->setText(inspector::midGrayInfo(curve, space.afterLUT && !m.transfer));
    midGrayInfo->setToolTip("Player only: Final Cut and exports never show the Mid Gray bar");
    selectMeasure(midGraySpace, m.transfer, space.transfer);
    if (midGrayRamp)
        midGrayRamp->setCurrentIndex(int(m.ramp));
    showBoxes(inspector::midGrayChecks(), midGrayBoxes, m);
    // Until a custom value is chosen the row shows the curve's own 18% code.
    std::optional<std::pair<std::size_t, double>> automatic;
    // Only the display changes. The stored customValue stays as it is and shows again once
    // useCustom is on.
    if (!m.useCustom)
        automatic = std::pair<std::size_t, double>(3, code);
    showRows(inspector::midGraySpecs(), midGraySliders, midGrayFields, m, automatic);

    const SkinFalseColorSettings k = settings.skinFalseColor.value_or(SkinFalseColorSettings());
    skinInfo->setText(inspector::skinInfo(k.transfer.value_or(space.transfer), space.afterLUT && !k.transfer));
    skinInfo->setToolTip(
        "Player only: Final Cut and exports never show the false color. Best placed before the output CST.");
    selectMeasure(skinSpace, k.transfer, space.transfer);
    if (skinPreset)
        skinPreset->setCurrentIndex(inspector::presetIndex(k.target));
    showBoxes(inspector::skinChecks(), skinBoxes, k);
    showRows(inspector::skinSpecs(), skinSliders, skinFields, k);
    const std::array<QString, 5> zones = inspector::skinZoneTexts(k);
    for (std::size_t i = 0; i < zones.size() && i < skinZoneLabels.size(); ++i)
        if (skinZoneLabels[i])
            skinZoneLabels[i]->setText(zones[i]);

    // Gets the space already worked out above, so all three sections describe the same signal.
    syncFalseColor(space);
    syncNoise();
    syncQualifier();
    syncMatte();
}

void AppDelegate::syncFalseColor(const ColorEngine::Prepared::SignalSpace& space)
{
    if (!falseColorSection)
        return;
    const FalseColorSettings f = selectedSettings().falseColor.value_or(FalseColorSettings());
    const bool scene = f.mode == FalseColorSettings::Mode::scene;
    if (falseColorMode)
        falseColorMode->setCurrentIndex(int(f.mode));
    selectMeasure(falseColorSpace, f.transfer, space.transfer);
    // Measure As applies to scene mode only, so its whole line goes away in the other mode.
    if (falseColorMeasure)
        falseColorMeasure->setHidden(!scene);
    const Transfer measured = f.transfer.value_or(space.transfer);

    QString skinNote;
    if (!project.clips.empty()) {
        const Grade& grade = project.clips[flowEditor().currentClip()].grade;
        // Looks through all flows of the current clip, not just the selected one. A bypassed flow
        // does not count, and one active flow with Skin False Color is enough for the note.
        // value_or returns a copy, which the loop keeps alive while it runs.
        for (const Flow& flow : grade.flows.value_or(std::vector<Flow>{}))
            if (!flow.isBypassed() && flow.holds(Flow::skinFalseColor))
                skinNote = inspector::skinNoteLine;
    }
    falseColorInfo->setText(inspector::falseColorInfo(scene, measured, !f.transfer && space.afterLUT, skinNote));
    falseColorInfo->setToolTip("Player only: Final Cut and exports never show the false color");
    if (falseColorGray)
        falseColorGray->setChecked(f.grayBackground);
    if (falseColorShowLegend)
        falseColorShowLegend->setChecked(f.legend());
    for (const QPointer<QWidget>& row : falseColorRows)
        if (row)
            row->setHidden(!scene);
    // The opposite test to the limit rows above, so the note takes their place outside scene mode.
    falseColorMonitorNote->setHidden(scene);
    showRows(inspector::falseColorSpecs(), falseColorSliders, falseColorFields, f);

    const std::vector<FalseColorSettings::Zone> zones = f.zones();
    for (std::size_t i = 0; i < falseColorLegend.size(); ++i) {
        const app_state::FalseColorLegendRow& entry = falseColorLegend[i];
        if (!entry.row)
            continue;
        // Set on each pass, both ways, so a row hidden for a short zone list comes back for a
        // longer one. With 6 zones and 8 rows, rows 0 to 5 show and rows 6 and 7 are hidden.
        entry.row->setHidden(i >= zones.size());
        if (i >= zones.size())
            continue;
        const FalseColorSettings::Zone& zone = zones[i];
        // Casting a null pointer gives null, so this one test covers a deleted swatch as well as a
        // widget of another type.
        if (auto* patch = dynamic_cast<inspector_look::RoundedPanel*>(entry.swatch.data()))
            patch->setColor(platform::ui::calibratedRGB(zone.color.x, zone.color.y, zone.color.z));
        if (entry.box) {
            entry.box->setText(QString::fromStdString(zone.name));
            entry.box->setChecked(inspector::zoneShown(f.zonesOff, int(i)));
        }
        if (entry.range)
            entry.range->setText(inspector::rangeText(zone, scene));
    }
}
