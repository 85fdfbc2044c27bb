/*
 * Looks up the desktop's default handler for the scheme through xdg-mime and passes a URL on only
 * when there is one.
 */
#include "plugin/LinkOpener.hpp"

#include <QStandardPaths>
#include <QString>
#include <chrono>

#include "platform/system/ToolRunner.hpp"
#include "platform/urls/UrlOpener.hpp"

namespace LinkOpener {
namespace {

constexpr std::chrono::milliseconds kQueryTimeout{10000};

} // namespace

std::string schemeHandler()
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (tool.isEmpty())
        return {};
    const platform::system::ToolResult query =
        platform::system::runTool(tool.toStdString(), {"query", "default", "x-scheme-handler/quorinpro"}, kQueryTimeout);
    if (!query.started || query.timedOut || query.exitCode != 0)
        return {};
    // Trimming drops the line end after the entry's name, and makes a successful query with blank
    // output count as no handler.
    return QString::fromStdString(query.output).trimmed().toStdString();
}

bool open(const std::string& url)
{
    if (schemeHandler().empty())
        return false;
    return platform::urls::open(url);
}

} // namespace LinkOpener
