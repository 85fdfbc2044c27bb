#pragma once
// A QApplication for a whole test program of widgets, made on first use, with the application's
// dark look so that widgets are drawn as users see them. It is never destroyed, so the work still
// running on Qt's shared pool when the last test ends is waited for then: at exit it would run on
// past oneTBB's statics ("pure virtual method called").

#include <QApplication>
#include <QThreadPool>

#include <gtest/gtest.h>

#include "platform/ui/DarkLook.hpp"

namespace testing_support {

struct PoolWaitAtEnd : testing::Environment {
    void TearDown() override { QThreadPool::globalInstance()->waitForDone(); }
};

inline QApplication& widgetApplication()
{
    static int argc = 1;
    static char name[] = "quorin-widget-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        auto* made = new QApplication(argc, argv);
        platform::ui::applyDarkLook(*made);
        testing::AddGlobalTestEnvironment(new PoolWaitAtEnd);
        return made;
    }();
    return *app;
}

} // namespace testing_support
