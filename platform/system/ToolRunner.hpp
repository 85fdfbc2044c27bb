#pragma once
// Runs an external tool with an argument list (no shell) and a time-out, collecting its standard
// output; standard error goes to the null device. Or starts one that runs on by itself.

#include <chrono>
#include <string>
#include <vector>

namespace platform::system {

struct ToolResult {
    bool started = false;
    bool timedOut = false; // the tool was killed at the time-out
    int exitCode = -1;     // -1 unless it exited normally
    std::string output;
};

ToolResult runTool(const std::string& program, const std::vector<std::string>& arguments,
                   std::chrono::milliseconds timeout);

// Starts a tool that runs on by itself: its input is the null device, its output and errors are
// this process's. Its process id, or -1 when it cannot be started.
int startTool(const std::string& program, const std::vector<std::string>& arguments);
// Waits for the end of a tool that startTool started: its exit code, -1 unless it exited normally.
int waitForTool(int process);

} // namespace platform::system
