// The Primaries tab's panel wired to the grade, the Advanced White Balance panel's sync, the basic
// eyedropper, the one handler of clicks on the player picture, and what a white-balance pick stores.

#include "app/inspector/BalanceStatus.hpp"
#include "app/inspector/BalanceStorage.hpp"
#include "app/inspector/PaletteButtons.hpp"
#include "app/inspector/PanelValues.hpp"
#include "app/inspector/PlayerPicking.hpp"
#include "app/inspector/QualifierPick.hpp"
#include "app/preview/QtPictures.hpp"
#include "app/shell/App.hpp"
#include "core/engine/WhiteBalancePicker.hpp"
#include "core/model/CorrectionStage.hpp"
#include "platform/ui/Colors.hpp"

// Connects the panel's callbacks to edits of the grade, sets up the basic eyedropper and fills the
// panel once before handing it back.
QWidget* AppDelegate::makeWheels()
{
    // The callbacks live in the panel and might be called after the delegate is gone. A QPointer
    // is null by then, where a captured `this` would dangle.
    QPointer<AppDelegate> weak(this);
    primariesPanel->changed = [weak](const ResolvePrimaries& primaries) {
        if (!weak)
            return;
        // Takes both the primaries last put in the panel and those the flow holds now. When the
        // answer is false the change is dropped without an edit.
        if (!weak->buildsOnTheFlow(weak->shownPrimaries, panel_values::primaries(weak->selectedSettings())))
            return;
        weak->edit([primaries](Grade& grade) { grade.primaries = balance_storage::primaries(primaries); });
    };
    primariesPanel->whitePickerChanged = [weak] {
        if (weak)
            weak->toggleWhitePicker(false);
    };
    // Putting back a default grade's wheels makes the comparison in syncWheels come out equal, so
    // the next sync reports no legacy wheels.
    primariesPanel->clearLegacy = [weak] {
        if (weak)
            weak->edit([](Grade& grade) { grade.wheels = Grade().wheels; });
    };

    // The Basic section lays this eyedropper out; its state and its action are the eyedroppers'.
    basicWhitePicker->setFlat(true);
    // The click handler reads the checked state to tell on from off, which needs a button that
    // toggles.
    basicWhitePicker->setCheckable(true);
    basicWhitePicker->setToolTip(QStringLiteral("Automatic White Balance: click something white or gray in the player "
                                                "to make it neutral (sets Temperature and Tint)"));
    basicWhitePicker->setAccessibleName(QStringLiteral("Automatic White Balance"));
    tintPicker(basicWhitePicker, "eyedropper", 13);
    connect(basicWhitePicker.get(), &QPushButton::clicked, this, [this] { pressBasicWhitePicker(); });
    syncWheels();
    return primariesPanel;
}

// Keeps a copy of what the panel is given, because the panel's change handler later compares that
// copy with the flow. Setting the panel without updating shownPrimaries would break the
// comparison.
void AppDelegate::syncWheels()
{
    const Grade settings = selectedSettings();
    shownPrimaries = panel_values::primaries(settings);
    primariesPanel->setPrimaries(shownPrimaries);
    primariesPanel->setLegacyWheels(settings.wheels != Grade().wheels);
}

void AppDelegate::syncAdvancedBalance()
{
    shownBalance = panel_values::advancedBalance(selectedSettings());
    advancedBalancePanel->setValue(shownBalance);
}

// Qt toggles a checkable button before it emits clicked, so isChecked already holds the new state
// here.
void AppDelegate::pressBasicWhitePicker()
{
    const bool on = basicWhitePicker->isChecked();
    setWhitePicker(on, true, false);
    if (on) {
        // Only switching on turns the hue and qualifier eyedroppers off, so that one click in the
        // player serves one tool. Switching off leaves them as they are.
        turnPickerOff(huePicker, "eyedropper", 13);
        turnPickerOff(qualifierPicker, "eyedropper", 15);
        turnPickerOff(qualifierAddPicker, "eyedropper.full", 15);
        status->setText(balance_status::basicPrompt());
    }
    // Needed for both directions, since switching off also changes whether a picker is waiting for
    // a click.
    updatePlayerPicking();
}

// Turns a click on the picture into a color and gives it to one tool: white balance first, then
// the qualifier, then the hue curves.
void AppDelegate::pickFromPlayer(QPointF location)
{
    // Pick and Add take the click before the hue eyedropper does; their pick is the qualifier's.
    const bool huePicking = huePicker->isChecked() && hueCurvesShown() && !qualifierPicking();
    if (!source || !(whitePicking() || qualifierPicking() || huePicking))
        return;
    const std::optional<QPointF> at = player_picking::normalised(location, QSizeF(imageView->size()));
    if (!at)
        return;
    // The converted picture is kept along with the cache key of its source, so repeated clicks on
    // one frame convert it once. Picture and key must be updated together, or a later click would
    // sample the wrong frame.
    if (!sourcePicture || source->cacheKey() != sourcePictureKey) {
        sourcePicture = preview::sourceOf(*source);
        sourcePictureKey = source->cacheKey();
    }
    const platform::media::Image& picture = *sourcePicture;
    // A place without a sample ends the pick for every tool, though only the hue pick uses this
    // single color; the others read a grid around the point.
    const std::optional<RGB> sample = player_picking::sampleAt(picture, at->x(), at->y());
    if (!sample)
        return;
    if (whitePicking()) {
        if (const std::optional<RGB> mean = player_picking::gridMean(picture, *at, player_picking::kWhiteOffsets))
            balanceWhite(*mean);
        // Returns even when the grid gave no mean, so a white-balance click does not fall through
        // to another tool.
        return;
    }
    if (qualifierPicking()) {
        pickQualifierColor(player_picking::gridSamples(picture, *at, qualifier_pick::kOffsets));
        return;
    }
    pickHue(*sample);
}

// Solves the balance for the picked color and stores it in the tool whose eyedropper is on:
// advanced, then basic, with the primaries as the remaining case.
void AppDelegate::balanceWhite(const RGB& picked)
{
    if (!flowEditor().validFlow(selectedFlow))
        newFlow();
    // Checked again because newFlow may not have left a valid selection, and the code below
    // indexes the clips.
    if (project.clips.empty() || !flowEditor().validFlow(selectedFlow))
        return;
    // Grade and flow index are read after a flow may have been added and before the edit, so the
    // solution rests on the state the edit will change.
    const Grade clipGrade = project.clips[std::size_t(current())].grade;
    const int flow = selectedFlow;
    if (advancedBalancePanel->picker()->isChecked()) {
        const advancedWhiteBalance::Balance found = advancedWhiteBalance::balance(clipGrade, flow, picked);
        const AdvancedWhiteBalance value = found.value;
        editTool(json::storedName(CorrectionStage::advancedBalance),
                 [value](Grade& grade) { grade.advancedBalance = balance_storage::advanced(value); });
        status->setText(balance_status::advancedPick(value, found.neutral));
    } else if (basicWhitePicker->isChecked()) {
        const WhiteBalancePicker::TemperatureTint found = whiteBalance::balance(clipGrade, flow, picked);
        editTool(json::storedName(CorrectionStage::balance),
                 [found](Grade& grade) { grade.whiteBalance = balance_storage::basic(found.temperature, found.tint); });
        status->setText(balance_status::basicPick(found.temperature, found.tint, found.neutral));
    } else {
        const WhiteBalancePicker::TemperatureTint found = resolvePrimaries::balance(clipGrade, flow, picked);
        // Starts from the primaries in the grade being edited, so a pick replaces temperature and
        // tint and keeps the other values.
        editTool(json::storedName(CorrectionStage::wheels), [found](Grade& grade) {
            grade.primaries = balance_storage::primariesBalanced(grade.primaries, found.temperature, found.tint);
        });
        status->setText(balance_status::primariesPick(found.temperature, found.tint, found.neutral));
    }
}
