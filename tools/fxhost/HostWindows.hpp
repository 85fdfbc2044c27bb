#pragma once
// The host's windows (Qt): remote windows an effect asks for, and the inspector window that shows
// the effect's custom parameter views. Both need a QApplication.

#include <QPointer>
#include <QWidget>
#include <vector>

#include "platform/fxplug/FxRemoteWindowAPI.hpp"
#include "tools/fxhost/EffectInstance.hpp"

namespace fxhost {

class HostRemoteWindows final : public platform::fxplug::FxRemoteWindowAPI_v4 {
public:
    void remoteWindowOfSize(platform::fxplug::FxSize size, Reply reply) override;
    bool remoteWindowWithContentRect(platform::fxplug::FxContentRect contentRect, platform::fxplug::FxSize minimumSize,
                                     platform::fxplug::FxSize maximumSize, bool windowCentered,
                                     unsigned windowStyleMask, std::string_view appearance,
                                     std::string_view backgroundColor, Reply reply) override;

    // The windows opened so far that are still open.
    std::vector<QWidget*> windows() const;

private:
    void open(platform::fxplug::FxSize size, platform::fxplug::FxSize minimum, platform::fxplug::FxSize maximum,
              unsigned style, Reply reply);

    std::vector<QPointer<QWidget>> m_windows;
};

// A window with one row per custom parameter of the instance: its name and the effect's view, at
// the frame the view was made with (wider when the window is). Parameters without a view (the
// effect answers none) show "(no view)".
QWidget* makeInspector(EffectInstance& instance);

} // namespace fxhost
