#include "platform/urls/UrlOpener.hpp"

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <thread>

#include "platform/system/ToolRunner.hpp"

namespace platform::urls {
namespace {

const QString kOpener = QStringLiteral("xdg-open");

void fail(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
}

// The text as a URL xdg-open may be given, or an empty text.
QString checkedURL(const std::string& url, std::string* error)
{
    const QString text = QString::fromStdString(url);
    const QUrl parsed(text, QUrl::StrictMode);
    // A scheme is required; it also keeps texts starting with "-" from reading as options.
    if (!parsed.isValid() || parsed.scheme().isEmpty()) {
        fail(error, "not a URL: " + url);
        return {};
    }
    return text;
}

} // namespace

bool open(const std::string& url, std::string* error)
{
    const QString text = checkedURL(url, error);
    if (text.isEmpty())
        return false;
    if (!QProcess::startDetached(kOpener, QStringList{text})) {
        fail(error, "xdg-open could not be started for " + url);
        return false;
    }
    return true;
}

void open(const std::string& url, QObject* context, std::function<void(bool opened)> done)
{
    const QPointer<QObject> guard(context);
    // Reported once: by the opener's end or by the wait, whichever comes first.
    auto report = [guard, done = std::make_shared<std::function<void(bool)>>(std::move(done))](bool opened) {
        if (*done && guard)
            (*done)(opened);
        *done = nullptr;
    };
    const QString text = checkedURL(url, nullptr);
    if (text.isEmpty()) {
        if (context)
            QTimer::singleShot(0, context, [report] { report(false); });
        return;
    }
    // Started with posix_spawn rather than QProcess: the opener outlives whatever asked for it, and a
    // thread of its own waits for its end and hands the outcome to the main thread.
    const QString program = QStandardPaths::findExecutable(kOpener);
    const int opener =
        program.isEmpty() ? -1 : platform::system::startTool(program.toStdString(), {text.toStdString()});
    if (opener < 0) {
        if (context)
            QTimer::singleShot(0, context, [report] { report(false); });
        return;
    }
    std::thread([opener, report]() mutable {
        const bool opened = platform::system::waitForTool(opener) == 0;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [report = std::move(report), opened] { report(opened); },
            Qt::QueuedConnection);
    }).detach();
    if (context)
        QTimer::singleShot(kHandOverWait, context, [report] { report(true); });
}

} // namespace platform::urls
