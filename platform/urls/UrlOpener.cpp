#include "platform/urls/UrlOpener.hpp"

#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <memory>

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
    // Owned by no window: the opener outlives whatever asked for it, and goes when it ends.
    auto* const process = new QProcess;
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::errorOccurred, process, [process, report](QProcess::ProcessError fault) {
        if (fault != QProcess::FailedToStart)
            return;
        report(false);
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::finished, process, [process, report](int code, QProcess::ExitStatus status) {
        report(status == QProcess::NormalExit && code == 0);
        process->deleteLater();
    });
    QTimer::singleShot(kHandOverWait, process, [report] { report(true); });
    process->start(kOpener, QStringList{text});
}

} // namespace platform::urls
