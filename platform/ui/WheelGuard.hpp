#pragma once
// A scroll over a pop-up, a slider (not a scroll bar) or a spin box that does not have the keyboard focus edits
// nothing: it goes on to the view that holds the control, so the column around it scrolls. Values
// change only when the user picks, drags or types. A scroll never gives such a control the focus
// either. While it lives, the guard covers every window of the application it was made in.

#include <QObject>

class QWidget;

namespace platform::ui {

class WheelGuard : public QObject {
public:
    // Installs itself on the running application; without one it does nothing.
    WheelGuard();

    // Whether scrolls over the widget are kept from it while it has no focus.
    static bool guards(const QObject* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace platform::ui
