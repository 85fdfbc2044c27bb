#pragma once
// The Qt application object of a whole test program, made on first use and never destroyed: Qt's
// own statics go first at exit. Widget tests ask for a QApplication, on the offscreen platform
// unless QT_QPA_PLATFORM names another.
//
//     testing_support::qtApplication();               // QCoreApplication
//     testing_support::qtApplication<QApplication>(); // with <QApplication> included

#include <QCoreApplication>
#include <QtGlobal>

namespace testing_support {

template<class Application = QCoreApplication> Application& qtApplication()
{
    static Application* const app = [] {
        if (auto* existing = qobject_cast<Application*>(QCoreApplication::instance()))
            return existing;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "quorin-test";
        static char* argv[] = {name, nullptr};
        return new Application(argc, argv);
    }();
    return *app;
}

} // namespace testing_support
