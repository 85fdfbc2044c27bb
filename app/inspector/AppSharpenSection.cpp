// The Sharpen section: nine rows into the flow's SharpenSettings.

#include "app/inspector/SettingsEdit.hpp"
#include "app/inspector/SharpenRows.hpp"
#include "app/shell/App.hpp"

// Builds one slider row for each entry of sharpenSpecs and moves values between the rows and the
// grade. A row's tag is its index in the specs, and sharpenSliders and sharpenFields keep that
// order, so the table alone decides which setting a control edits. changeSharpen carries a
// control's value into the grade, and syncSharpen brings stored values back to the controls.
StackView* AppDelegate::makeSharpenSection()
{
    std::vector<QWidget*> rows;
    const auto& specs = inspector::sharpenSpecs();
    for (std::size_t i = 0; i < specs.size(); ++i) {
        const auto& spec = specs[i];
        // The row's reset value is read from default settings, so it cannot drift from what the
        // section reset stores.
        const double neutral = spec.key.get(SharpenSettings());
        ToolSliderRow row = toolSlider(spec.name, spec.range, spec.step, spec.decimals, spec.tip, int(i),
                                       &AppDelegate::changeSharpen, rowReset(neutral, &AppDelegate::changeSharpen));
        sharpenSliders.emplace_back(row.slider);
        sharpenFields.emplace_back(row.field);
        rows.push_back(row.row);
    }
    StackView* body = groupedBody("Sharpen", rows, inspector::sharpenGroups());
    // The first closure serves removal and leaves no sharpen settings at all; the second serves
    // the reset and stores defaults.
    return collapsibleSection(
        "triangle", "Sharpen", body, {Flow::sharpen}, [](Grade& grade) { grade.sharpen.reset(); },
        toolReset(Flow::sharpen, [](Grade& grade) { grade.sharpen = SharpenSettings(); }));
}

void AppDelegate::changeSharpen(QWidget* sender)
{
    const int row = inspector::tagOf(sender);
    const auto& specs = inspector::sharpenSpecs();
    const std::optional<double> value = inspector::senderValue(sender);
    if (row < 0 || row >= int(specs.size()) || !value) {
        // An unreadable entry is replaced by the stored value.
        syncSharpen();
        return;
    }
    const auto& spec = specs[std::size_t(row)];
    // Out-of-range input is stored at the nearest limit: in a range of 0 to 1, a typed 3 becomes
    // 1.
    const double stored = spec.range.clamp(*value);
    editTool(Flow::sharpen, inspector::settingsEdit(&Grade::sharpen, [&spec, stored](SharpenSettings& s) {
                 spec.key.set(s, stored);
             }));
}

void AppDelegate::syncSharpen()
{
    const SharpenSettings sharpen = selectedSettings().sharpen.value_or(SharpenSettings());
    const auto& specs = inspector::sharpenSpecs();
    // Before the section is built the slider list is empty, so the loop does nothing.
    for (std::size_t i = 0; i < sharpenSliders.size() && i < specs.size(); ++i) {
        const double value = specs[i].key.get(sharpen);
        inspector::showRow(sharpenSliders[i], i < sharpenFields.size() ? sharpenFields[i].data() : nullptr, value,
                           inspector::rowText(value, specs[i].decimals));
    }
}
