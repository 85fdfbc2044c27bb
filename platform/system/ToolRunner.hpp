#pragma once
// Runs an external tool with an argument list (no shell) and a time-out, collecting its standard
// output; standard error goes to the null device.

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

} // namespace platform::system
