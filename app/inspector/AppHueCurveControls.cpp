// The hue-curve controls: the kind's curve stored under the tool "Hue Curves", the selected point's
// two fields, the colour swatches, the resets and the hue eyedropper's measurement.

#include "app/inspector/HueCurveStorage.hpp"
#include "app/inspector/HueSwatches.hpp"
#include "app/shell/App.hpp"
#include "core/engine/Prepared.hpp"
#include "core/model/CorrectionStage.hpp"
#include "platform/ui/NumberText.hpp"

namespace {

// The swatches add a point with anchors this far to either side.
constexpr double kSwatchSpread = 60;

const char* hueCurvesTool() { return json::storedName(CorrectionStage::hueCurves); }

} // namespace

HueCurveKind AppDelegate::selectedHueKind() const { return hueModes->kind(); }

// Stores the curve under the kind selected now. Kind and curve are captured by value, so the edit
// does not depend on what the picker or the view holds later.
void AppDelegate::setHueCurve(const HueCurve& curve)
{
    const HueCurveKind kind = selectedHueKind();
    editTool(hueCurvesTool(), [kind, curve](Grade& grade) { hue_storage::store(grade, kind, curve); });
    syncHueFields();
}

void AppDelegate::syncHueFields()
{
    const HueCurve& curve = hueCurveView->curve();
    const std::optional<int> selected = hueCurveView->selected();
    // The index is checked against both lists because both are read below. A selection past the
    // end of either one counts as none: index 3 with three inputs clears and disables both fields.
    const bool shown = selected && *selected >= 0 && std::size_t(*selected) < curve.inputs.size() &&
        std::size_t(*selected) < curve.values.size();
    hueInputField->setEnabled(shown);
    hueValueField->setEnabled(shown);
    if (!shown) {
        hueInputField->clear();
        hueValueField->clear();
        return;
    }
    const std::size_t index = std::size_t(*selected);
    // A field being typed in keeps its text; otherwise a sync in the middle of typing would
    // replace a half-entered number.
    if (!hueInputField->isTyping())
        hueInputField->setText(hue_storage::inputText(selectedHueKind(), curve.inputs[index]));
    if (!hueValueField->isTyping())
        hueValueField->setText(QString::fromStdString(platform::ui::formatFixed(curve.values[index], 2)));
}

void AppDelegate::changeHueMode() { syncHueCurve(); }

void AppDelegate::changeHueInput()
{
    // Text that gives no number changes nothing. The nullopt stands for the coordinate this field
    // does not edit.
    if (const std::optional<double> input = hue_storage::typedInput(selectedHueKind(), hueInputField->text()))
        hueCurveView->setSelected(*input, std::nullopt);
}

void AppDelegate::changeHueValue()
{
    if (const std::optional<double> value = platform::ui::parseNumber(hueValueField->text().toStdString()))
        hueCurveView->setSelected(std::nullopt, *value);
}

void AppDelegate::addHueSwatch(int tag)
{
    if (!hueCurveKind::periodic(selectedHueKind()) || tag < 0 || std::size_t(tag) >= hueSwatches.size())
        return;
    hueCurveView->addSwatch(hueSwatches[std::size_t(tag)].hue, kSwatchSpread);
}

// Replaces the selected kind's curve with a default one, whereas resetAllHueCurves drops the
// stored curves of every kind at once.
void AppDelegate::resetHueCurve() { setHueCurve(HueCurve()); }

void AppDelegate::resetAllHueCurves()
{
    editTool(hueCurvesTool(), [](Grade& grade) { grade.hueCurves.reset(); });
}

void AppDelegate::pickHue(const RGB& source)
{
    if (project.clips.empty())
        return;
    // The clip's whole grade is used, not only the selected flow's settings. The picked colour
    // becomes the hue-curve stage's input, then a position on the selected kind's axis, where the
    // view adds a point.
    const Grade& clipGrade = project.clips[std::size_t(current())].grade;
    const std::optional<int> inspected =
        flowEditor().validFlow(selectedFlow) ? std::optional<int>(selectedFlow) : std::nullopt;
    const ColorEngine::Prepared prepared(clipGrade, inspected, CorrectionStage::hueCurves);
    hueCurveView->addPicked(hue_storage::axisPosition(selectedHueKind(), prepared.curveInput(source)));
}
