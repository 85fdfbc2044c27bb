#include "plugin/LinkOpener.hpp"

#include <QProcess>
#include <QString>
#include <QStringList>

#include "platform/urls/UrlOpener.hpp"

namespace LinkOpener {
namespace {

constexpr int kQueryTimeoutMs = 10000;

} // namespace

std::string schemeHandler()
{
    QProcess query;
    query.start(
        QStringLiteral("xdg-mime"),
        QStringList{QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/quorinpro")});
    if (!query.waitForStarted(kQueryTimeoutMs))
        return {};
    if (!query.waitForFinished(kQueryTimeoutMs)) {
        query.kill();
        query.waitForFinished();
        return {};
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return {};
    return QString::fromUtf8(query.readAllStandardOutput()).trimmed().toStdString();
}

bool open(const std::string& url)
{
    if (schemeHandler().empty())
        return false;
    return platform::urls::open(url);
}

} // namespace LinkOpener
