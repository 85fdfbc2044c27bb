// The HSL qualifier's handlers: number fields, option toggles, range strips and resets, all through
// editQualifier; the Pick and Add eyedroppers, which exclude every other eyedropper, and their pick.

#include "app/inspector/PaletteButtons.hpp"
#include "app/inspector/QualifierPick.hpp"
#include "app/inspector/QualifierTables.hpp"
#include "app/inspector/SettingsEdit.hpp"
#include "app/shell/App.hpp"

namespace {

// Turns events from the HSL qualifier's controls into edits of the grade. Toggle and field tags,
// and strip indexes, are resolved through qualifier_tables, and a closure holding its values by
// copy then goes to editTool. The eyedropper buttons change only button state and the player's
// picking mode; the colours arrive separately in pickQualifierColor, which reads the Add button to
// tell a new selection from a widened one.
constexpr double kPickerPoints = 15;

} // namespace

void AppDelegate::editQualifier(const std::function<void(QualifierSettings&)>& body)
{
    editTool(Flow::qualifier, inspector::settingsEdit(&Grade::qualifier, body));
}

void AppDelegate::changeQualifierValue(int tag, const QString& text)
{
    const std::optional<double> value = qualifier_tables::typedValue(text);
    const std::optional<qualifier_tables::FieldPlace> place = qualifier_tables::fieldAt(tag);
    if (value && place)
        editQualifier([value, place](QualifierSettings& q) { qualifier_tables::storeField(q, *place, *value); });
    // Refused input is put back; stored input shows as stored (clamped, one decimal).
    syncQualifier();
}

void AppDelegate::toggleQualifierOption(int tag, bool on)
{
    // The signed row is tested for below zero before the cast, since a tag under kCheckTagBase
    // would otherwise wrap to a huge index.
    const int row = tag - qualifier_tables::kCheckTagBase;
    if (row < 0 || std::size_t(row) >= qualifier_tables::checks().size())
        return;
    bool QualifierSettings::*key = qualifier_tables::checks()[std::size_t(row)].key;
    editQualifier([key, on](QualifierSettings& q) { q.*key = on; });
}

void AppDelegate::setQualifierRange(int strip, const qualifier_range::Values& values)
{
    editQualifier([strip, values](QualifierSettings& q) { qualifier_tables::storeStrip(q, strip, values); });
}

void AppDelegate::resetQualifierRange(int strip)
{
    editQualifier([strip](QualifierSettings& q) { qualifier_tables::resetStrip(q, strip); });
}

void AppDelegate::resetQualifier()
{
    editTool(Flow::qualifier, [](Grade& grade) { grade.qualifier = QualifierSettings(); });
}

void AppDelegate::toggleQualifierPicker(QPushButton* sender)
{
    // syncQualifier passes null after unchecking both buttons itself; then nothing is excluded,
    // and just the tints and the player's picking mode are refreshed.
    if (sender && sender->isChecked()) {
        QPushButton* other = sender == qualifierPicker.get() ? qualifierAddPicker.get() : qualifierPicker.get();
        other->setChecked(false);
        if (huePicker->isChecked()) {
            // setChecked does not emit clicked, so the hue picker's own handler is called by hand
            // to follow the new state.
            huePicker->setChecked(false);
            toggleHuePicker();
        }
        setWhitePicker(false, false, false);
    }
    tintPicker(qualifierPicker, "eyedropper", kPickerPoints);
    tintPicker(qualifierAddPicker, "eyedropper.full", kPickerPoints);
    updatePlayerPicking();
}

void AppDelegate::pickQualifierColor(const std::vector<RGB>& colours)
{
    if (!flowEditor().validFlow(selectedFlow) || project.clips.empty())
        return;
    const Grade clipGrade = project.clips[std::size_t(current())].grade;
    if (!clipGrade.flows || clipGrade.flows->empty() || std::size_t(selectedFlow) >= clipGrade.flows->size())
        return;
    const std::vector<RGB> seen = qualifier_pick::probed(clipGrade, selectedFlow, colours);
    const bool adding = qualifierAddPicker->isChecked();
    editQualifier([seen, adding](QualifierSettings& q) { q = q.picked(seen, adding); });
    // Read back after the edit, so the text describes the stored qualifier and not the raw pick.
    status->setText(qualifier_pick::pickStatus(selectedSettings().qualifier.value_or(QualifierSettings())));
}
