#pragma once
// The QApplication of a benchmark of widgets: offscreen unless a platform is named, with the
// application's dark look, in a home of its own that the controller's saves and defaults go to.

#include <QApplication>

#include "platform/ui/DarkLook.hpp"
#include "tests/support/TempDir.hpp"

namespace bench {

inline QApplication& offscreenApplication(const char* program)
{
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(program), nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static testing_support::TempDir home;
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, QByteArray::fromStdString(home.path().string()));
    static QApplication* app = [] {
        auto* made = new QApplication(argc, argv);
        platform::ui::applyDarkLook(*made);
        return made;
    }();
    return *app;
}

} // namespace bench
