// The player and its overlays: the safe-zone switch, the false-colour legend and its switch, the
// Highlight and Invert switches, the zoom menu and fit, and the separate video window for a second
// monitor.

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

#include "app/inspector/MonitorRows.hpp"
#include "app/inspector/PlayerMattes.hpp"
#include "app/preview/DetachedVideoView.hpp"
#include "app/preview/VideoWindowPlacement.hpp"
#include "app/preview/ZoneLegendRows.hpp"
#include "app/shell/App.hpp"
#include "platform/ui/Colors.hpp"

namespace {

// Connects the player's overlay buttons to the view and to the current clip's grade. The safe-zone
// switch acts on the view alone, while the legend and matte switches edit the model and are then
// set again from it, so a refused edit does not leave a button showing the wrong state. The same
// player view moves between the main window and a separate video window, whose ownership in
// videoWindow tells whether it is detached.
constexpr int kVideoWidth = 1280;
constexpr int kVideoHeight = 720;

void tintButton(QPushButton* button, bool on)
{
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, on ? platform::ui::labelColor() : platform::ui::secondaryLabelColor());
    button->setPalette(palette);
}

} // namespace

// Makes the view on first use. Callers go through here because playerView is null until then.
PreviewTransportView* AppDelegate::player()
{
    if (!playerView)
        playerView = new PreviewTransportView(imageView, scrubber, wipeView, windowOverlay);
    return playerView;
}

void AppDelegate::toggleSafeZones()
{
    const bool on = safeZoneButton->isChecked();
    player()->safeZones()->setHidden(!on);
    tintButton(safeZoneButton, on);
}

void AppDelegate::updateZoneLegend()
{
    if (project.clips.empty())
        return;
    const ClipRecord& clip = project.clips[size_t(current())];
    const ZoneLegendState state =
        zoneLegendState(clip.grade.flows.value_or(std::vector<Flow>{}), bypass->isChecked(), inspector::rangeText);
    legendButton->setVisible(state.buttonVisible);
    legendButton->setChecked(state.buttonOn);
    tintButton(legendButton, state.buttonOn);
    ZoneLegendView* legend = player()->zoneLegend();
    // This runs on every render request, so the rows are replaced only when their text differs.
    if (!sameLegendText(state.rows, legend->zones()))
        legend->setZones(state.rows);
}

void AppDelegate::toggleZoneLegend()
{
    if (project.clips.empty() || !project.clips[size_t(current())].grade.flows)
        return;
    const bool on = legendButton->isChecked();
    // The grade is changed through editGraph, and the flows are tested again on the grade it
    // passes in before they are dereferenced.
    editGraph([on](Grade& grade) {
        if (grade.flows)
            setLegendShown(*grade.flows, on);
    });
    syncMonitors();
    updateZoneLegend();
}

bool AppDelegate::maskWindowShown() const { return gradingSegment() == maskWindowPage; }

void AppDelegate::togglePlayerMatte(QAbstractButton* sender)
{
    // Both switches share this handler; a tag other than 0 means Invert, and 0 means Highlight.
    const bool invert = sender->property("tag").toInt() != 0;
    const bool on = sender->isChecked();
    if (maskWindowShown()) {
        if (!buildsOnTheFlow(shownShapes, panel_values::shapes(selectedSettings())))
            return;
        const std::optional<WindowSettings> changed =
            player_mattes::withShapeMatte(maskWindowPanel->value(), invert, on);
        // No value means there is nothing to store, so the switches are only set back to the
        // model.
        if (!changed) {
            syncQualifier();
            return;
        }
        maskWindowPanel->setValue(*changed);
        // Without a selected flow the edit makes one first.
        storeShapes(*changed);
        syncQualifier();
        syncWindowOverlay();
        return;
    }
    const std::vector<Flow> list = flows();
    // The index is checked first, since selectedFlow need not name an existing flow.
    if (flowEditor().validFlow(selectedFlow) && list[size_t(selectedFlow)].holds(Flow::qualifier))
        editQualifier([invert, on](QualifierSettings& q) { player_mattes::setQualifierMatte(q, invert, on); });
    // The switches show the model again, so a click on a flow without the HSL Mask is undone on screen.
    syncQualifier();
}

void AppDelegate::chooseZoom(double percent)
{
    // A percent of 0 asks for fit, which is also used when the player has no source pixels to
    // measure a percentage against.
    if (percent != 0 && player()->sourcePixels()) {
        player()->zoomToPercent(percent);
        return;
    }
    zoomToFit();
}

void AppDelegate::zoomToFit() { player()->setZoom(1); }

void AppDelegate::toggleVideoWindow()
{
    if (videoWindow) {
        videoWindow->close();
        // Closing may already have put the player back and emptied videoWindow, so it is tested
        // again.
        if (videoWindow)
            reattachVideo();
        return;
    }
    std::vector<QRect> screens;
    // Stays -1 when there is no main window or its screen is not in the list.
    int mainScreen = -1;
    const QList<QScreen*> all = QGuiApplication::screens();
    const QScreen* windowScreen = window ? window->screen() : nullptr;
    for (int i = 0; i < all.size(); ++i) {
        screens.push_back(all[i]->availableGeometry());
        if (all[i] == windowScreen)
            mainScreen = i;
    }
    const QPoint origin = videoWindowOrigin(screens, mainScreen, QSize(kVideoWidth, kVideoHeight));

    auto* content = new DetachedVideoView;
    content->player = player();
    content->setWindowTitle("Video · Quorin Pro");
    // videoWindow owns the window; letting Qt delete it on close as well would free it twice.
    content->setAttribute(Qt::WA_DeleteOnClose, false);
    content->setGeometry(QRect(origin, QSize(kVideoWidth, kVideoHeight)));
    videoWindow.reset(content);
    watchWindow(content);
    player()->detach(content);
    content->show();
    content->raise();
    content->activateWindow();
    updateDetachButton();
}

void AppDelegate::reattachVideo()
{
    // The pointer is emptied below, so a second call during the same close does nothing.
    if (!videoWindow)
        return;
    // The window is not closed here: it may be closing already. It goes once the event loop is back.
    videoWindow.release()->deleteLater();
    // Runs before the deferred deletion, since a player still parented to the window would be
    // deleted with it.
    player()->reattach();
    updateDetachButton();
}
