#pragma once
// The desktop ends an application with SIGTERM (at logout, or from a task manager), a terminal with
// SIGINT or SIGHUP. Each of them quits the application's event loop as its own Quit command does,
// so that termination runs its usual course (the project is saved) instead of ending the process
// where it stands. A second signal of the same kind while quitting ends the process at once.

namespace termination_signals {

// Installs the handlers; the QCoreApplication must exist. Call once, on the main thread.
void quitOnTermination();

} // namespace termination_signals
