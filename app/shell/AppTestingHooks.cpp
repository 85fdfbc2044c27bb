// Hooks for automated tests: the audit of the controls ("MIRANDEL_AUDIT_TOOLTIPS"), the picture of
// the main window ("MIRANDEL_SCREENSHOT"), both armed by the launch, and, for start-up
// measurements, quitting as soon as the first window has been drawn ("QUORIN_QUIT_WHEN_SHOWN").

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QPixmap>
#include <QTabWidget>
#include <cstdio>

#include "app/shell/App.hpp"
#include "app/shell/ControlAudit.hpp"
#include "platform/dispatch/MainQueue.hpp"

namespace {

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
}

void AppDelegate::auditControls()
{
    std::vector<std::string> lines;
    for (const QWidget* shown : {static_cast<QWidget*>(window.get()), scopePanel.get(), videoWindow.get()}) {
        if (shown == nullptr)
            continue;
        const auto* main = qobject_cast<const QMainWindow*>(shown);
        const QWidget* content = main ? main->centralWidget() : shown;
        if (content != nullptr)
            ControlAudit::walk(content, "", lines);
    }
    // Also the pages of the tabs not shown, which are in no window now.
    if (gradingTabs)
        for (int index = 0; index < gradingTabs->count(); ++index)
            if (const QWidget* page = gradingTabs->widget(index))
                ControlAudit::walk(page, "tab:" + gradingTabs->tabText(index).toStdString(), lines);
    const std::string text = ControlAudit::report(lines);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void AppDelegate::capture(const std::string& path)
{
    if (!window || window->centralWidget() == nullptr)
        return;
    const QPixmap picture = window->centralWidget()->grab();
    if (!picture.isNull())
        picture.save(QString::fromStdString(path), "PNG");
}
