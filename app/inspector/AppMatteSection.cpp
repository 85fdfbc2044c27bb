// The Refine Matte section: the edge finishing kept inside the flow's qualifier, never stored when
// neutral.

#include "app/inspector/NoiseRows.hpp"
#include "app/inspector/SettingsEdit.hpp"
#include "app/shell/App.hpp"

// Builds one slider row for each entry of matteSpecs() and keeps the rows in step with the
// selected flow's qualifier. A slider's tag is matteTagBase plus its index in that table, so the
// single handler changeMatteValue can turn the tag back into a spec. Valid edits go out through
// editQualifier, and syncMatte carries the stored values back to the controls. matteSliders,
// matteFields and the table must keep the same order, as they are paired by index.
StackView* AppDelegate::makeMatteSection()
{
    std::vector<QWidget*> rows;
    const auto& specs = inspector::matteSpecs();
    for (std::size_t i = 0; i < specs.size(); ++i) {
        const inspector::MatteSpec& spec = specs[i];
        const double neutral = spec.key.get(MatteFinesse());
        ToolSliderRow row =
            toolSlider(spec.name, inspector::matteRange, 1, 1, spec.tip, inspector::matteTagBase + int(i),
                       &AppDelegate::changeMatteValue, rowReset(neutral, &AppDelegate::changeMatteValue));
        matteSliders.emplace_back(row.slider);
        matteFields.emplace_back(row.field);
        rows.push_back(row.row);
    }
    StackView* body = groupedBody("Refine Matte", rows, inspector::matteGroups());
    return collapsibleSection(
        "circle.dashed", "Refine Matte", body, {},
        [](Grade& grade) {
            // Clears only the finesse of a qualifier that exists. The rest of the qualifier stays,
            // and a grade without one is not given one.
            if (grade.qualifier)
                grade.qualifier->finesse.reset();
        },
        toolReset(Flow::qualifier, inspector::settingsEdit(&Grade::qualifier, [](QualifierSettings& qualifier) {
                      qualifier.finesse.reset();
                  })));
}

void AppDelegate::changeMatteValue(QWidget* sender)
{
    const int row = inspector::tagOf(sender) - inspector::matteTagBase;
    const auto& specs = inspector::matteSpecs();
    const std::optional<double> value = inspector::senderValue(sender);
    // A foreign tag or an unreadable value stores nothing. The sync then puts the stored values
    // back, so a rejected entry does not stay on screen.
    if (row < 0 || row >= int(specs.size()) || !value) {
        syncMatte();
        return;
    }
    const inspector::MatteSpec& spec = specs[std::size_t(row)];
    const double stored = *value;
    editQualifier([&spec, stored](QualifierSettings& qualifier) { inspector::setMatteValue(spec, stored, qualifier); });
}

void AppDelegate::syncMatte()
{
    if (!matteSection)
        return;
    const Grade settings = selectedSettings();
    // Two things can be missing, the qualifier or its finesse. Both read as a default
    // MatteFinesse, so the rows show neutral values.
    const MatteFinesse finesse =
        settings.qualifier ? settings.qualifier->finesse.value_or(MatteFinesse()) : MatteFinesse();
    const auto& specs = inspector::matteSpecs();
    for (std::size_t i = 0; i < matteSliders.size() && i < specs.size(); ++i) {
        const double value = specs[i].key.get(finesse);
        inspector::showRow(matteSliders[i], i < matteFields.size() ? matteFields[i].data() : nullptr, value,
                           inspector::rowText(value, 1));
    }
}
