#pragma once
// A QApplication for a whole test program of widgets, made on first use, with the application's
// dark look so that widgets are drawn as users see them.

#include <QApplication>

#include "platform/ui/DarkLook.hpp"

namespace testing_support {

inline QApplication& widgetApplication()
{
    static int argc = 1;
    static char name[] = "quorin-widget-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        auto* made = new QApplication(argc, argv);
        platform::ui::applyDarkLook(*made);
        return made;
    }();
    return *app;
}

} // namespace testing_support
