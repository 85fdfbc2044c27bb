#include "app/shell/Uninstall.hpp"

#include <QProcess>
#include <QStandardPaths>

#include "platform/paths/Paths.hpp"

namespace Uninstall {

namespace {

// Long enough for the password prompt; a run that takes longer is stopped.
constexpr int kWaitMilliseconds = 10 * 60 * 1000;

bool runAndWait(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.start();
    if (!process.waitForStarted())
        return false;
    if (!process.waitForFinished(kWaitMilliseconds)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

std::filesystem::path helper()
{
    return platform::paths::executableFolder().parent_path() / "libexec" / "quorin-pro" / "quorin-pro-uninstall-helper";
}

bool runUserPart(const std::filesystem::path& script, bool data)
{
    QStringList arguments{QString::fromStdString(script.string()), "--user"};
    if (data)
        arguments << "--data";
    QProcess process;
    process.start("/bin/sh", arguments);
    if (!process.waitForStarted())
        return false;
    process.waitForFinished(kWaitMilliseconds);
    return true;
}

bool runSystemPart(const std::filesystem::path& helper)
{
    const QString pkexec = QStandardPaths::findExecutable("pkexec");
    if (pkexec.isEmpty())
        return false;
    return runAndWait(pkexec, {QString::fromStdString(helper.string())});
}

} // namespace Uninstall
