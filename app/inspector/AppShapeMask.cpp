// The Shape Mask page and the shape editor over the player: both edit the selected flow's shapes
// through the edit funnel, and each shows the other's edits.

#include <QPointer>
#include <QTabWidget>

#include "app/controls/WindowOverlayGeometry.hpp"
#include "app/inspector/PanelValues.hpp"
#include "app/shell/App.hpp"

namespace {

constexpr int kShapeMaskSegment = 5;

} // namespace

void AppDelegate::storeShapes(const WindowSettings& settings)
{
    editTool(Flow::window, [settings](Grade& grade) {
        grade.windows = settings.windows.empty() ? std::nullopt : std::optional<WindowSettings>(settings);
    });
}

QWidget* AppDelegate::makeMaskWindow()
{
    QPointer<AppDelegate> weak(this);
    maskWindowPanel->changed = [weak](const WindowSettings& settings) {
        if (!weak || !weak->buildsOnTheFlow(weak->shownShapes, panel_values::shapes(weak->selectedSettings())))
            return;
        weak->storeShapes(settings);
        weak->syncWindowOverlay();
    };
    return halfWidthPage(maskWindowPanel);
}

void AppDelegate::syncMaskWindow()
{
    shownShapes = panel_values::shapes(selectedSettings());
    maskWindowPanel->setValue(shownShapes);
    syncWindowOverlay();
}

void AppDelegate::syncWindowOverlay()
{
    if (!windowOverlay->changed) {
        QPointer<AppDelegate> weak(this);
        // Every step is stored, the finished one too, so the grade follows the drag.
        windowOverlay->changed = [weak](const WindowSettings& settings, bool) {
            if (!weak || !weak->buildsOnTheFlow(weak->shownShapes, panel_values::shapes(weak->selectedSettings())))
                return;
            weak->maskWindowPanel->setValue(settings);
            weak->storeShapes(settings);
        };
        // While an eyedropper is on, clicks on the picture are picks, not shape edits.
        windowOverlay->passThrough = [weak] { return weak && weak->imageView->picking(); };
    }
    const WindowSettings& shown = maskWindowPanel->value();
    windowOverlay->setSettings(shown);
    const bool onPage = gradingTabs && gradingTabs->currentIndex() == kShapeMaskSegment;
    windowOverlay->setVisible(onPage && window_overlay::selectionValid(shown));
}
