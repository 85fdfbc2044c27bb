/*
 * Reads our own log lines through runTool and turns each failure into a sentence, so the caller
 * has text to put in its package.
 */
#include "platform/system/SystemLog.hpp"

#include <unistd.h>

#include "platform/system/Log.hpp"
#include "platform/system/ToolRunner.hpp"

namespace platform::system {

std::vector<std::string> systemLogArguments()
{
    // The output goes into a pipe, so no pager may take it.
    return {"--no-pager", "--quiet", "--output=short-iso", "--since=-6h", std::string("--identifier=") + kLogIdent};
}

std::string systemLogExtract(const std::string& journalctl, std::chrono::milliseconds timeout)
{
    if (::access(journalctl.c_str(), X_OK) != 0)
        return "The system log was not available.\n";
    ToolResult result = runTool(journalctl, systemLogArguments(), timeout);
    if (!result.started)
        return "The system log was not available.\n";
    // Text read before the time-out stays; a limit of 120000 ms is reported as 120 s.
    if (result.timedOut)
        result.output += "\nThe system log extract was stopped after " +
            std::to_string(std::chrono::duration_cast<std::chrono::seconds>(timeout).count()) + " s.\n";
    return result.output;
}

} // namespace platform::system
