#pragma once
// The session-bus name that the running video editor holds (in our test hosts, the host that
// stands in for it), so that other processes can tell whether an editor is running.

namespace platform::notify {

inline constexpr const char* kHostEditorName = "com.quorinpro.HostEditor";

} // namespace platform::notify
