// The three action methods all monitoring controls share, told apart by their tags, and the False
// Color edit.

#include <QCheckBox>
#include <QComboBox>

#include "app/inspector/MonitorRows.hpp"
#include "app/inspector/SettingsEdit.hpp"
#include "app/shell/App.hpp"

// Turns actions on the monitoring controls into edits of the Mid Gray, Skin False Color and False
// Color settings. A handler reads the sender's tag, picks the settings from the range the tag
// falls in, and gets the table row by subtracting that range's base. The change then goes through
// editTool as a small function run on the settings. The range tests need midGrayTagBase,
// skinTagBase and falseColorTagBase to stay in ascending order.
ColorEngine::Prepared::SignalSpace AppDelegate::selectedSignalSpace()
{
    // Without clips there is no grade to read, so callers get a default signal space instead of an
    // index into an empty list.
    if (project.clips.empty())
        return {};
    return ColorEngine::Prepared::signalSpace(project.clips[flowEditor().currentClip()].grade, selectedFlow);
}

// The inner function holds body by reference, so the edit has to run before this call returns.
void AppDelegate::editFalseColor(const std::function<void(FalseColorSettings&)>& body)
{
    editTool(Flow::falseColor,
             inspector::settingsEdit(&Grade::falseColor, [&body](FalseColorSettings& settings) { body(settings); }));
}

void AppDelegate::changeMonitorValue(QWidget* sender)
{
    const std::optional<double> value = inspector::senderValue(sender);
    const int tag = inspector::tagOf(sender);
    // Tags below the first base belong to no value row. They and unreadable values end in a sync,
    // which restores the controls without storing anything.
    if (!value || tag < inspector::midGrayTagBase) {
        syncMonitors();
        return;
    }
    // The bases are tested in ascending order, so each branch needs only an upper bound. The last
    // branch takes everything from falseColorTagBase up, and its row check turns away tags past
    // the end of the table.
    if (tag < inspector::skinTagBase) {
        const std::size_t row = std::size_t(tag - inspector::midGrayTagBase);
        if (row >= inspector::midGraySpecs().size())
            return syncMonitors();
        const auto& spec = inspector::midGraySpecs()[row];
        // Clamped before it is stored, so an entry beyond the row's range is kept as the nearest
        // limit.
        const double stored = spec.range.clamp(*value);
        // Row 3 is the custom value. Changing it also turns useCustom on, otherwise syncMonitors
        // would go on showing the curve's own code in that row instead of the new number.
        const bool custom = row == 3;
        editTool(Flow::midGray,
                 inspector::settingsEdit(&Grade::midGray, [&spec, stored, custom](MidGraySettings& settings) {
                     spec.key.set(settings, stored);
                     if (custom)
                         settings.useCustom = true;
                 }));
    } else if (tag < inspector::falseColorTagBase) {
        const std::size_t row = std::size_t(tag - inspector::skinTagBase);
        if (row >= inspector::skinSpecs().size())
            return syncMonitors();
        const auto& spec = inspector::skinSpecs()[row];
        const double stored = spec.range.clamp(*value);
        editTool(Flow::skinFalseColor,
                 inspector::settingsEdit(&Grade::skinFalseColor, [&spec, stored](SkinFalseColorSettings& settings) {
                     spec.key.set(settings, stored);
                 }));
    } else {
        const std::size_t row = std::size_t(tag - inspector::falseColorTagBase);
        if (row >= inspector::falseColorSpecs().size())
            return syncMonitors();
        const auto& spec = inspector::falseColorSpecs()[row];
        const double stored = spec.range.clamp(*value);
        editFalseColor([&spec, stored](FalseColorSettings& settings) { spec.key.set(settings, stored); });
    }
}

// The legend test comes first and has no upper bound, so legendTagBase must lie above all other
// check box tags. The two single tags are matched next, then the Mid Gray and Skin ranges. A tag
// that fits none of them changes nothing.
void AppDelegate::toggleMonitorOption(QWidget* sender)
{
    const auto* box = dynamic_cast<const QCheckBox*>(sender);
    if (!box)
        return;
    const bool on = box->isChecked();
    const int tag = inspector::tagOf(sender);
    if (tag >= inspector::legendTagBase) {
        // The zone is the offset from the base: the third legend box has tag legendTagBase + 2 and
        // edits zone 2.
        const int zone = tag - inspector::legendTagBase;
        editFalseColor([zone, on](FalseColorSettings& s) { s.zonesOff = inspector::withZone(s.zonesOff, zone, on); });
    } else if (tag == inspector::falseColorGrayTag) {
        editFalseColor([on](FalseColorSettings& s) { s.grayBackground = on; });
    } else if (tag == inspector::falseColorLegendTag) {
        editFalseColor([on](FalseColorSettings& s) { s.setLegend(on); });
    } else if (tag >= inspector::midGrayTagBase && tag < inspector::skinTagBase) {
        const std::size_t row = std::size_t(tag - inspector::midGrayTagBase);
        if (row >= inspector::midGrayChecks().size() || project.clips.empty())
            return;
        // Read before the edit and captured by value, so the edit itself does not have to look at
        // the project.
        const Transfer signal = selectedSignalSpace().transfer;
        const auto& check = inspector::midGrayChecks()[row];
        // Row 2 is the custom value's check box. Seeding happens only when it is turned on and
        // customValue still equals its default, so a number chosen earlier survives switching the
        // box off and on.
        const bool seeds = row == 2 && on;
        editTool(Flow::midGray,
                 inspector::settingsEdit(&Grade::midGray, [&check, on, seeds, signal](MidGraySettings& settings) {
                     check.key.set(settings, on);
                     // The first use of a custom value starts from the curve's own 18% code.
                     if (seeds && settings.customValue == MidGraySettings().customValue)
                         settings.customValue = inspector::midGrayCode(settings.transfer.value_or(signal));
                 }));
    } else if (tag >= inspector::skinTagBase && tag < inspector::falseColorTagBase) {
        const std::size_t row = std::size_t(tag - inspector::skinTagBase);
        if (row >= inspector::skinChecks().size())
            return;
        const auto& check = inspector::skinChecks()[row];
        editTool(Flow::skinFalseColor,
                 inspector::settingsEdit(&Grade::skinFalseColor, [&check, on](SkinFalseColorSettings& settings) {
                     check.key.set(settings, on);
                 }));
    }
}

void AppDelegate::changeMonitorPopup(QWidget* sender)
{
    const auto* popup = dynamic_cast<const QComboBox*>(sender);
    if (!popup)
        return;
    const int index = popup->currentIndex();
    // Worked out for each pop-up, but used only by the Measure As cases. An empty choice there
    // means Auto, and the signal's own curve is then used.
    const std::optional<Transfer> choice = inspector::measureChoice(index);
    switch (inspector::tagOf(sender)) {
    case inspector::midGraySpacePopup:
        editTool(Flow::midGray, inspector::settingsEdit(&Grade::midGray, [choice](MidGraySettings& settings) {
                     settings.transfer = choice;
                 }));
        break;
    case inspector::midGrayRampPopup:
        editTool(Flow::midGray, inspector::settingsEdit(&Grade::midGray, [index](MidGraySettings& settings) {
                     const auto ramps = MidGraySettings::allRamps();
                     // No selection, which Qt reports as -1, or an index past the list gives no
                     // ramp. syncMonitors selects the entry by the ramp's enum value, so
                     // allRamps() has to follow the enum's order.
                     settings.ramp = index >= 0 && index < int(ramps.size()) ? ramps[std::size_t(index)]
                                                                             : MidGraySettings::Ramp::none;
                 }));
        break;
    case inspector::skinSpacePopup:
        editTool(Flow::skinFalseColor,
                 inspector::settingsEdit(&Grade::skinFalseColor,
                                         [choice](SkinFalseColorSettings& settings) { settings.transfer = choice; }));
        break;
    case inspector::falseColorModePopup:
        editFalseColor([index](FalseColorSettings& s) {
            const auto modes = FalseColorSettings::allModes();
            s.mode =
                index >= 0 && index < int(modes.size()) ? modes[std::size_t(index)] : FalseColorSettings::Mode::scene;
            // The hidden zones are kept by row number, so a mode change clears them instead of
            // applying the old row numbers to the new mode.
            s.zonesOff = 0;
        });
        break;
    case inspector::falseColorSpacePopup:
        editFalseColor([choice](FalseColorSettings& s) { s.transfer = choice; });
        break;
    // The Skin Tone pop-up has no case of its own and lands here. Any further pop-up needs a case
    // above, or its index would be taken for a skin preset. An index outside the presets stores
    // nothing and is set back by the sync.
    default: {
        const auto& presets = SkinFalseColorSettings::presets;
        if (index < 0 || index >= int(presets.size())) {
            syncMonitors();
            return;
        }
        // Only the target number is stored, not which preset it came from. The sync finds the
        // preset again from that number.
        const double target = presets[std::size_t(index)].second;
        editTool(Flow::skinFalseColor,
                 inspector::settingsEdit(&Grade::skinFalseColor,
                                         [target](SkinFalseColorSettings& settings) { settings.target = target; }));
        break;
    }
    }
}
