/*
 * Runs the two halves of the removal as separate processes: the user's part through the shell, the
 * system part as administrator through pkexec. Both calls block until the tool ends or the wait
 * runs out.
 */
#include "app/shell/Uninstall.hpp"

#include <QStandardPaths>
#include <chrono>

#include "platform/paths/Paths.hpp"
#include "platform/system/ToolRunner.hpp"

namespace Uninstall {

namespace {

// Long enough for the password prompt; a run that takes longer is stopped.
constexpr std::chrono::milliseconds kWait{10 * 60 * 1000};

} // namespace

std::filesystem::path helper()
{
    // Found relative to the program: a binary in /usr/bin leads to /usr/libexec/quorin-pro.
    return platform::paths::executableFolder().parent_path() / "libexec" / "quorin-pro" / "quorin-pro-uninstall-helper";
}

bool runUserPart(const std::filesystem::path& script, bool data)
{
    std::vector<std::string> arguments{script.string(), "--user"};
    if (data)
        arguments.push_back("--data");
    return platform::system::runTool("/bin/sh", arguments, kWait).started;
}

bool runSystemPart(const std::filesystem::path& helper)
{
    const QString pkexec = QStandardPaths::findExecutable("pkexec");
    if (pkexec.isEmpty())
        return false;
    const platform::system::ToolResult run = platform::system::runTool(pkexec.toStdString(), {helper.string()}, kWait);
    // Dismissing the password prompt makes pkexec exit with a nonzero code, so it counts as
    // failure.
    return run.started && !run.timedOut && run.exitCode == 0;
}

} // namespace Uninstall
