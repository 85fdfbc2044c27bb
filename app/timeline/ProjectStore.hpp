#pragma once
// The project files: one per Final Cut timeline in "Library/Application Support/Quorin Pro/Projects",
// and the memory of the file saved last. Only projects linked to Final Cut are ever written.

#include <filesystem>
#include <optional>
#include <string>

#include "core/link/Project.hpp"

namespace ProjectStore {

std::filesystem::path folder();
// The timeline's file: its name made fit for a file name, ".json" (see ProjectFileName); a file that
// holds another timeline is passed over for the next free name.
std::filesystem::path url(const std::optional<std::string>& timeline);
// The project in the file; none when there is no file, and none when it cannot be read or does not
// validate, in which case the file is set aside if it is a regular file of the projects folder (any
// other path is left alone with a log line).
std::optional<Project> read(const std::filesystem::path& file);
std::optional<Project> load(const std::optional<std::string>& timeline);
// Writes a linked project to its timeline's file and remembers the file under "LastProjectFile";
// does nothing for any other project. A failed write is logged and gives false, with the file and
// the reason in `failure` when given.
bool save(const Project& project, std::string* failure = nullptr);
// The project of "LastProjectFile"; none when unset, unreadable or not a file of the projects folder.
std::optional<Project> last();

} // namespace ProjectStore
