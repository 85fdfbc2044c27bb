#pragma once
// Last words of a dying process: an uncaught exception or a fatal signal (SIGSEGV, SIGABRT, SIGBUS,
// SIGFPE, SIGILL) writes its call stack to the log before the process ends as it would have.

#include <ctime>
#include <filesystem>

namespace Diagnostics::crash {

// Opens the log file for the signal handler, and installs the signal handlers and the terminate
// handler. The handler for an exception writes through writeLine into folder.
void install(const std::filesystem::path& folder);

// Points the signal handler at the current log file again, after the writer started a new one.
void reopen(const std::filesystem::path& logFile);

// Keeps the zone offset that the signal handler stamps its line with (it cannot ask for it).
void noteOffset(long offset);

} // namespace Diagnostics::crash
