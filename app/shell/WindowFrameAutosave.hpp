#pragma once
// A window's frame kept in the user defaults under a name: restored once, then saved again shortly
// after every move or resize.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

#include "platform/defaults/Defaults.hpp"
#include "platform/dispatch/WorkItem.hpp"

class WindowFrameAutosave : public QObject {
public:
    // The key the frame named `name` is kept under.
    static std::string key(const std::string& name);
    // The saved frame; false, and the window centred on its screen, when none could be used.
    static bool restore(QWidget* window, const platform::Defaults& defaults, const std::string& name);
    static void save(const QWidget* window, platform::Defaults& defaults, const std::string& name);

    // Saves the frame after each move or resize of the window while both live.
    WindowFrameAutosave(QWidget* window, platform::Defaults& defaults, std::string name);
    ~WindowFrameAutosave() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    platform::Defaults& m_defaults;
    std::string m_name;
    std::shared_ptr<platform::dispatch::WorkItem> m_pending;
};
