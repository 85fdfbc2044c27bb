#pragma once
// The session-bus name that a running host editor holds: the test hosts of the plug-in and of the
// workflow extension claim it while they run, so others can tell whether an editor is there.

#include <optional>
#include <string>

namespace platform::notify {

inline constexpr const char* kHostEditorService = "com.quorinpro.HostEditor";

// Claims the name for this process on the session bus until the process ends. False, and why in
// error, when there is no session bus or another process holds the name.
bool claimHostEditorName(std::string& error);
// Whether any process on the session bus holds the name.
bool hostEditorRunning();
// When the process holding the name was started, in seconds since 1970; none when no process
// holds it or its start cannot be read.
std::optional<double> hostEditorLaunched();

} // namespace platform::notify
