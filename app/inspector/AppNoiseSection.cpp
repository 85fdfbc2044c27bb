// The Noise Reduction section: the Radius pop-up and three rows shown at a display scale.

#include <QComboBox>

#include "app/inspector/InspectorLook.hpp"
#include "app/inspector/NoiseRows.hpp"
#include "app/inspector/SettingsEdit.hpp"
#include "app/shell/App.hpp"

// Builds the Noise Reduction section, takes its edits and shows its stored values. The sliders
// work in display units: a setting is multiplied by its spec's scale on the way to the screen, and
// noiseStored turns the entry back into the stored form. The Radius pop-up needs no conversion,
// because its index is the stored radius. Both handlers store through editNoise, and syncNoise
// refreshes the controls.
StackView* AppDelegate::makeNoiseSection()
{
    std::vector<QString> radii;
    for (const char* title : inspector::noiseRadiusTitles())
        radii.emplace_back(title);
    // Tag 0 is enough here, since changeNoiseRadius serves this pop-up alone and does not read the
    // tag.
    noiseRadius = toolPopup(radii,
                            "Radius: how large a neighbourhood the filter compares; larger softens faint edges a "
                            "little more at high thresholds",
                            0, &AppDelegate::changeNoiseRadius);
    StackView* radiusLine = inspector_look::captionLine(fieldCaption("Radius"), noiseRadius);
    // An explicit minimum takes the place of the layout's own in Qt, so the line may become
    // narrower than its caption and pop-up ask for.
    radiusLine->setMinimumWidth(10);
    // The radius line is view 0, so slider i sits at i + 1, and noiseGroups() has to count it in
    // its ranges.
    std::vector<QWidget*> rows{radiusLine};
    const auto& specs = inspector::noiseSpecs();
    for (std::size_t i = 0; i < specs.size(); ++i) {
        const inspector::NoiseSpec& spec = specs[i];
        // Given in display units, because the reset goes through changeNoiseValue, which converts
        // to stored units. With a scale of 100, a default of 0.25 is passed as 25; passing 0.25
        // would be converted once too often.
        const double neutral = spec.scale * spec.key.get(NoiseSettings());
        ToolSliderRow row =
            toolSlider(spec.name, spec.range, spec.step(), 1, spec.tip, inspector::noiseTagBase + int(i),
                       &AppDelegate::changeNoiseValue, rowReset(neutral, &AppDelegate::changeNoiseValue));
        noiseSliders.emplace_back(row.slider);
        noiseFields.emplace_back(row.field);
        rows.push_back(row.row);
    }
    StackView* body = groupedBody("Noise Reduction", rows, inspector::noiseGroups());
    return collapsibleSection(
        "aqi.medium", "Noise Reduction", body, {Flow::noiseReduction}, [](Grade& grade) { grade.noise.reset(); },
        toolReset(Flow::noiseReduction, [](Grade& grade) { grade.noise = NoiseSettings(); }));
}

void AppDelegate::editNoise(const std::function<void(NoiseSettings&)>& body)
{
    editTool(Flow::noiseReduction, inspector::settingsEdit(&Grade::noise, body));
}

void AppDelegate::changeNoiseValue(QWidget* sender)
{
    const int row = inspector::tagOf(sender) - inspector::noiseTagBase;
    const auto& specs = inspector::noiseSpecs();
    const std::optional<double> value = inspector::senderValue(sender);
    // An unknown row or unreadable value is dropped, and the sync restores what the controls
    // showed.
    if (row < 0 || row >= int(specs.size()) || !value) {
        syncNoise();
        return;
    }
    const inspector::NoiseSpec& spec = specs[std::size_t(row)];
    const double stored = inspector::noiseStored(spec, *value);
    editNoise([&spec, stored](NoiseSettings& noise) { spec.key.set(noise, stored); });
}

void AppDelegate::changeNoiseRadius(QWidget* sender)
{
    const auto* popup = dynamic_cast<const QComboBox*>(sender);
    if (!popup)
        return;
    const int radius = popup->currentIndex();
    // The index is stored unchanged, so the order of noiseRadiusTitles() defines what each stored
    // radius means. Reordering the titles would change the meaning of saved grades.
    editNoise([radius](NoiseSettings& noise) { noise.radius = radius; });
}

void AppDelegate::syncNoise()
{
    if (!noiseSection)
        return;
    const NoiseSettings noise = selectedSettings().noise.value_or(NoiseSettings());
    if (noiseRadius)
        noiseRadius->setCurrentIndex(noise.radius);
    const auto& specs = inspector::noiseSpecs();
    for (std::size_t i = 0; i < noiseSliders.size() && i < specs.size(); ++i) {
        // Same scaling as for the neutral value in makeNoiseSection. The two must agree, or a
        // reset row would show a different number after the sync.
        const double shown = specs[i].scale * specs[i].key.get(noise);
        inspector::showRow(noiseSliders[i], i < noiseFields.size() ? noiseFields[i].data() : nullptr, shown,
                           inspector::rowText(shown, 1));
    }
}
