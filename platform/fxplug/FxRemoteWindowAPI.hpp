#pragma once
// The host's remote windows: a window the host opens for an effect, whose content view the effect
// fills with its own widgets. Views are Qt widgets; this header needs no Qt.

#include <functional>
#include <string_view>

#include "platform/fxplug/FxTypes.hpp"

class QWidget;

namespace platform::fxplug {

// Window style bits.
enum FxWindowStyle : unsigned { kFxWindowStyle_Titled = 1, kFxWindowStyle_Closable = 2 };

struct FxContentRect {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
};

class FxRemoteWindowAPI {
public:
    static constexpr std::string_view kProtocol = "FxRemoteWindowAPI";
    virtual ~FxRemoteWindowAPI() = default;

    // The host's answer, on the host's main thread: the window's content view (owned by the host,
    // alive while the window is open), or nullptr and why.
    using Reply = std::function<void(QWidget* view, const FxError* error)>;

    virtual void remoteWindowOfSize(FxSize size, Reply reply) = 0;
    // False, without a reply, when this host only knows remoteWindowOfSize. `appearance` and
    // `backgroundColor` are names; empty means the host's own.
    virtual bool remoteWindowWithContentRect(FxContentRect contentRect, FxSize minimumSize, FxSize maximumSize,
                                             bool windowCentered, unsigned windowStyleMask, std::string_view appearance,
                                             std::string_view backgroundColor, Reply reply)
    {
        (void)contentRect, (void)minimumSize, (void)maximumSize, (void)windowCentered, (void)windowStyleMask;
        (void)appearance, (void)backgroundColor, (void)reply;
        return false;
    }
};

// The later forms of the same protocol; an effect takes the newest one the host offers.
class FxRemoteWindowAPI_v2 : public FxRemoteWindowAPI {
public:
    static constexpr std::string_view kProtocol = "FxRemoteWindowAPI_v2";
};
class FxRemoteWindowAPI_v3 : public FxRemoteWindowAPI_v2 {
public:
    static constexpr std::string_view kProtocol = "FxRemoteWindowAPI_v3";
};
class FxRemoteWindowAPI_v4 : public FxRemoteWindowAPI_v3 {
public:
    static constexpr std::string_view kProtocol = "FxRemoteWindowAPI_v4";
};

} // namespace platform::fxplug
