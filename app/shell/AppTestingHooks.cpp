// Hooks for automated tests, armed by environment variables at the end of the launch: the picture
// of the main window ("MIRANDEL_SCREENSHOT") and, for start-up measurements, quitting as soon as
// the main window has been drawn ("QUORIN_QUIT_WHEN_SHOWN").

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QPixmap>
#include <QTimer>

#include "app/shell/App.hpp"
#include "platform/dispatch/MainQueue.hpp"

namespace {

constexpr int kHookDelayMilliseconds = 3000;

// Quits once its window has painted, so a measured start ends at a window the user would see.
class QuitWhenPainted : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_done) {
            m_done = true;
            platform::dispatch::mainAsync([] { QApplication::quit(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_done = false;
};

} // namespace

void AppDelegate::armTestingHooks()
{
    if (qEnvironmentVariableIsSet("QUORIN_QUIT_WHEN_SHOWN") && window) {
        // Whichever window the open project shows first.
        auto* quit = new QuitWhenPainted(window.get());
        window->centralWidget()->installEventFilter(quit);
        if (QWidget* waiting = welcomeWindow ? welcomeWindow->findChild<QWidget*>("waitingView") : nullptr)
            waiting->installEventFilter(quit);
    }
    if (qEnvironmentVariableIsSet("MIRANDEL_SCREENSHOT")) {
        const std::string path = qEnvironmentVariable("MIRANDEL_SCREENSHOT").toStdString();
        // The hook keeps the controller's work alive until it ran: it runs inside the event loop,
        // which the controller outlives.
        QTimer::singleShot(kHookDelayMilliseconds, this, [this, path] { capture(path); });
    }
}

void AppDelegate::capture(const std::string& path)
{
    if (!window || window->centralWidget() == nullptr)
        return;
    const QPixmap picture = window->centralWidget()->grab();
    if (!picture.isNull())
        picture.save(QString::fromStdString(path), "PNG");
}
