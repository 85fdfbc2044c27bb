#pragma once
// "app.pid" of the link folder: the running application's process id, which the plug-in service
// reads to know whether frames are wanted.

namespace FinalCutLink {

// True: writes this process's id (decimal, no line end); false: removes the file. Every failure
// is ignored.
void markAppRunning(bool running);

// True when app.pid names a live process, also one of another user; false on any failure.
bool appIsRunning();

} // namespace FinalCutLink
