// The eyedroppers' coordination: at most one white-balance eyedropper is on, turning one on turns
// the hue-curve and qualifier eyedroppers off, and the player shows the eyedropper cursor while any
// is on.

#include "app/inspector/BalanceStatus.hpp"
#include "app/inspector/PaletteButtons.hpp"
#include "app/inspector/WhitePickers.hpp"
#include "app/shell/App.hpp"

namespace {

constexpr const char* kEyedropper = "eyedropper";
constexpr const char* kAddEyedropper = "eyedropper.full";
constexpr double kPanelPicker = 15;
constexpr double kSmallPicker = 13;

} // namespace

// Applies one decision to all three white-balance buttons, so callers cannot leave two of them on.
// Tinting follows setChecked() so the symbols are redrawn for the new state. The player cursor is
// not touched here; callers run updatePlayerPicking() afterwards.
void AppDelegate::setWhitePicker(bool on, bool basic, bool advanced)
{
    const white_pickers::State state = white_pickers::chosen(on, basic, advanced);
    primariesPanel->whitePicker()->setChecked(state.primaries);
    basicWhitePicker->setChecked(state.basic);
    advancedBalancePanel->picker()->setChecked(state.advanced);
    tintPicker(primariesPanel->whitePicker(), kEyedropper, kPanelPicker);
    tintPicker(basicWhitePicker, kEyedropper, kSmallPicker);
    advancedBalancePanel->showPicker();
}

bool AppDelegate::whitePicking() const
{
    return primariesPanel->whitePicker()->isChecked() || basicWhitePicker->isChecked() ||
        advancedBalancePanel->picker()->isChecked();
}

// Runs after the click has already flipped the button, so whitePicking() describes the new state.
// Only then are the other eyedroppers released and the prompt shown; a click that turns the button
// off skips this.
void AppDelegate::toggleWhitePicker(bool advanced)
{
    if (whitePicking()) {
        turnPickerOff(huePicker, kEyedropper, kSmallPicker);
        turnPickerOff(qualifierPicker, kEyedropper, kPanelPicker);
        turnPickerOff(qualifierAddPicker, kAddEyedropper, kPanelPicker);
        status->setText(advanced ? balance_status::advancedPrompt() : balance_status::primariesPrompt());
    }
    QPushButton* pressed = advanced ? advancedBalancePanel->picker() : primariesPanel->whitePicker();
    // A button just switched off passes false here, so the same call handles both turning on and
    // turning off.
    setWhitePicker(pressed->isChecked(), false, advanced);
    updatePlayerPicking();
}

// Also expects the button's new state to be set already, which is why syncHueCurve() unchecks it
// before calling. When it is on, the qualifier and white-balance eyedroppers are released; tint
// and cursor are updated either way.
void AppDelegate::toggleHuePicker()
{
    if (huePicker->isChecked()) {
        if (qualifierPicker->isChecked() || qualifierAddPicker->isChecked()) {
            turnPickerOff(qualifierPicker, kEyedropper, kPanelPicker);
            turnPickerOff(qualifierAddPicker, kAddEyedropper, kPanelPicker);
        }
        setWhitePicker(false, false, false);
    }
    tintPicker(huePicker, kEyedropper, kSmallPicker);
    updatePlayerPicking();
}

// Recomputes the cursor from all six buttons instead of tracking changes, so it can be called
// after any of them changes and repeated without effect.
void AppDelegate::updatePlayerPicking()
{
    imageView->setPicking(whitePicking() || huePicker->isChecked() || qualifierPicker->isChecked() ||
                          qualifierAddPicker->isChecked());
}
