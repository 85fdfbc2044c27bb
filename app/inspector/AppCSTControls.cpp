// The colour-space transform block: a control change, an edit and the swap, each stored as the
// selected transform node's own transform.

#include <QCheckBox>
#include <QComboBox>
#include <algorithm>

#include "app/inspector/CstControls.hpp"
#include "app/shell/App.hpp"

namespace {

// The three editing methods below all write through here. It replaces the flow's whole transform,
// so callers must pass a complete one, not just the changed part.
void storeTransform(AppDelegate& app, const ColorSpaceTransform& transform)
{
    app.editSelectedFlow([&transform](Flow& flow) { flow.settings.cst = transform; });
}

} // namespace

// Identifies the control by widget address, then derives a new transform from the stored one and
// the control's state. Without a selected transform, or with a sender not in the table, nothing is
// stored.
void AppDelegate::changeControls(QWidget* sender)
{
    const std::optional<ColorSpaceTransform> transform = selectedCST();
    if (!transform)
        return;
    const std::pair<QWidget*, inspector::CstControl> controls[] = {
        {gamma, inspector::CstControl::gamma},
        {gamut, inspector::CstControl::gamut},
        {workingSpace, inspector::CstControl::workingSpace},
        {outputGamut, inspector::CstControl::outputGamut},
        {outputTransfer, inspector::CstControl::outputTransfer},
        {highlightMapping, inspector::CstControl::toneMapping},
        {gamutMapping, inspector::CstControl::gamutMapping},
        {forwardOOTF, inspector::CstControl::forwardOOTF}};
    const auto found = std::find_if(std::begin(controls), std::end(controls),
                                    [sender](const auto& control) { return control.first == sender; });
    if (found == std::end(controls))
        return;
    // Only the fields that fit the sender's type are filled: title and index for a popup, checked
    // for a check box. The others keep their defaults.
    inspector::CstChoice choice;
    if (const auto* popup = dynamic_cast<const QComboBox*>(sender)) {
        choice.title = popup->currentText().toStdString();
        choice.index = popup->currentIndex();
    } else if (const auto* box = dynamic_cast<const QCheckBox*>(sender)) {
        choice.checked = box->isChecked();
    }
    storeTransform(*this, inspector::changedTransform(*transform, found->second, choice, autoGamutOn()));
}

// The body works on a local copy, so its changes reach the flow only through the single store that
// follows. It is not called when no transform is selected.
void AppDelegate::editCST(const std::function<void(ColorSpaceTransform&)>& body)
{
    std::optional<ColorSpaceTransform> transform = selectedCST();
    if (!transform)
        return;
    body(*transform);
    storeTransform(*this, *transform);
}

// The swapped transform is stored like any other edit, and nothing happens when no transform is
// selected.
void AppDelegate::swapCST()
{
    if (const std::optional<ColorSpaceTransform> transform = selectedCST())
        storeTransform(*this, transform->swapped());
}
