#include "platform/urls/UrlOpener.hpp"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace platform::urls {
namespace {

void fail(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
}

} // namespace

bool open(const std::string& url, std::string* error)
{
    const QString text = QString::fromStdString(url);
    const QUrl parsed(text, QUrl::StrictMode);
    // A scheme is required; it also keeps texts starting with "-" from reading as options.
    if (!parsed.isValid() || parsed.scheme().isEmpty()) {
        fail(error, "not a URL: " + url);
        return false;
    }
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), QStringList{text})) {
        fail(error, "xdg-open could not be started for " + url);
        return false;
    }
    return true;
}

} // namespace platform::urls
