// The Basic Adjustments section: exposure, contrast, saturation, white balance and the Sharpen
// tool's amount, each row editing the tool it belongs to.

#include <QPushButton>

#include "app/inspector/BasicAdjustments.hpp"
#include "app/shell/App.hpp"
#include "platform/ui/Colors.hpp"
#include "platform/ui/Symbols.hpp"

namespace {

// Positions in inspector::basicSpecs(). They must move with the specs, or the eyedropper and the
// Sharpen tooltip end up on the wrong rows.
constexpr int kTemperatureRow = 3;
constexpr int kAmountRow = 5;

} // namespace

// Builds one slider row per spec and appends its slider and field to two parallel lists, whose
// index is the row number that syncBasic() relies on. Edits from the rows and their resets go to
// changeBasic().
StackView* AppDelegate::makeBasicSection()
{
    const auto& specs = inspector::basicSpecs();
    std::vector<QWidget*> rows;
    for (int i = 0; i < inspector::basicRowCount; ++i) {
        const inspector::BasicSpec& spec = specs[std::size_t(i)];
        const QString tip = i == kAmountRow ? "Sharpness: the Amount of the Sharpen tool (its details are in Sharpen)"
                                            : QString(spec.name);
        const double neutral = spec.neutral;
        ToolSliderRow row = toolSlider(spec.name, spec.range, spec.step, 2, tip, i, &AppDelegate::changeBasic,
                                       rowReset(neutral, &AppDelegate::changeBasic));
        row.slider->setDoubleValue(spec.neutral);
        basicSliders.emplace_back(row.slider);
        basicFields.emplace_back(row.field);
        if (i == kTemperatureRow) {
            // The eyedropper's handler belongs to the white-balance picking of the grading tabs.
            basicWhitePicker->setIcon(
                QIcon(platform::ui::symbolPixmap("eyedropper", 13, platform::ui::secondaryLabelColor())));
            basicWhitePicker->setFlat(true);
            basicWhitePicker->setCheckable(true);
            const QString text = "Automatic White Balance";
            basicWhitePicker->setToolTip(text +
                                         ": click something white or gray in the player to make it neutral "
                                         "(sets Temperature and Tint)");
            basicWhitePicker->setAccessibleName(text);
            StackView* picker = stack({basicWhitePicker, fieldCaption(text)}, false, 6);
            picker->addFlexibleSpace();
            // The cast is unchecked, so toolSlider() must deliver a StackView as row.row. Index 0
            // puts the eyedropper line ahead of the slider within the Temperature row.
            auto* column = static_cast<StackView*>(row.row);
            column->boxLayout()->insertWidget(0, picker);
            column->setCustomSpacing(8, picker);
        }
        rows.push_back(row.row);
    }
    StackView* body = groupedBody("Basic", rows, inspector::basicGroups());
    // The section's reset callback holds a weak pointer, so calling it after the delegate is gone
    // does nothing.
    QPointer<AppDelegate> weak(this);
    return collapsibleSection("slider.horizontal.3", "Basic Adjustments", body, inspector::basicSectionTools(),
                              inspector::clearBasic, [weak] {
                                  if (weak)
                                      weak->editSelectedFlow([](Flow& flow) { inspector::resetBasic(flow.settings); });
                              });
}

// One handler serves all the rows: the sender's tag tells which row changed, and that row selects
// the range, the tool and the value to write. A tag outside the rows is ignored, since it would
// index past the specs.
void AppDelegate::changeBasic(QWidget* sender)
{
    const int row = inspector::tagOf(sender);
    if (row < 0 || row >= inspector::basicRowCount)
        return;
    const std::optional<double> value = inspector::senderValue(sender);
    // Input that gives no number is not stored. The rows are refreshed from the flow instead,
    // which replaces the unusable text with the value still in force.
    if (!value) {
        syncBasic();
        return;
    }
    // Clamping happens before the edit, so the grade never receives a value outside the row's
    // range: with a range of 0 to 2, an entry of 3 is stored as 2.
    const double stored = inspector::basicSpecs()[std::size_t(row)].range.clamp(*value);
    editTool(inspector::basicTools()[std::size_t(row)],
             [row, stored](Grade& grade) { inspector::setBasicValue(row, stored, grade); });
}

// Redraws the rows from the selected flow's grade and writes nothing back. The loop stops at the
// shorter of sliders and specs, so it is harmless before the section is built, and a slider
// without a matching field passes null for it.
void AppDelegate::syncBasic()
{
    const Grade grade = selectedSettings();
    const auto& specs = inspector::basicSpecs();
    for (std::size_t i = 0; i < basicSliders.size() && i < specs.size(); ++i) {
        const double value = inspector::basicValue(int(i), grade);
        inspector::showRow(basicSliders[i], i < basicFields.size() ? basicFields[i].data() : nullptr, value,
                           inspector::rowText(value, 2, specs[i].sign));
    }
}
