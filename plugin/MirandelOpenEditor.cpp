/*
 * Asks the host for a window and puts the filter's panel in the view the host hands back. The
 * answer arrives in a callback, which passes the work to the main queue; there showPanel reloads
 * the view's panel or builds one.
 */
#include "plugin/MirandelOpenEditor.hpp"

#include <QPointer>
#include <QWidget>

#include "platform/fxplug/FxRemoteWindowAPI.hpp"
#include "plugin/MainQueue.hpp"
#include "plugin/MirandelPanelView.hpp"
#include "plugin/ServiceLog.hpp"

using namespace platform::fxplug;

namespace {

// Returns the first version the host offers, or null when it offers none; callers use it through
// the base interface.
FxRemoteWindowAPI* newestRemoteWindows(const PROAPIAccessing* manager)
{
    if (auto* v4 = apiFor<FxRemoteWindowAPI_v4>(manager))
        return v4;
    if (auto* v3 = apiFor<FxRemoteWindowAPI_v3>(manager))
        return v3;
    if (auto* v2 = apiFor<FxRemoteWindowAPI_v2>(manager))
        return v2;
    return apiFor<FxRemoteWindowAPI>(manager);
}

void showPanel(QWidget* view, PROAPIAccessing* manager)
{
    // By name and then by type: the panel declares no meta-object of its own.
    if (auto* existing = dynamic_cast<MirandelPanelView*>(view->findChild<QWidget*>(MirandelPanelView::kIdentifier))) {
        existing->reload();
        return;
    }
    // The view is the parent, so Qt deletes the panel with it. The final reload() fills in the
    // parameter values.
    auto* panel = new MirandelPanelView(manager, view);
    panel->move(0, 0);
    panel->show();
    panel->reload();
}

} // namespace

void MirandelOpenEditor(PROAPIAccessing* manager)
{
    FxRemoteWindowAPI* windows = newestRemoteWindows(manager);
    if (!windows) {
        ServiceLog::write("Quorin Pro: host did not provide FxRemoteWindowAPI");
        return;
    }
    const FxRemoteWindowAPI::Reply reply = [manager](QWidget* view, const FxError* error) {
        QPointer<QWidget> guarded(view);
        const std::string why = view ? std::string() : (error ? error->localizedDescription : std::string("(null)"));
        // Widgets may be touched only on the main thread. If the view is destroyed before the
        // queued work runs, guarded is null and nothing is shown; hadView keeps that case apart
        // from a host that gave no view. The error text was copied above because the queued work
        // runs later.
        MainQueue::async([guarded, manager, why, hadView = view != nullptr] {
            if (!hadView) {
                ServiceLog::write("Quorin Pro window: " + why);
                return;
            }
            if (guarded)
                showPanel(guarded, manager);
        });
    };
    const FxSize size{double(MirandelPanelView::kWidth), double(MirandelPanelView::kHeight)};
    // When this returns false, the simpler call is made with the same size and reply.
    if (!windows->remoteWindowWithContentRect({0.0, 0.0, size.width, size.height}, size, size, true,
                                              kFxWindowStyle_Titled | kFxWindowStyle_Closable, "", "", reply))
        windows->remoteWindowOfSize(size, reply);
}
