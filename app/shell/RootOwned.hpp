#pragma once
// Whether a file may be trusted to run as administrator: it and the folder holding it are owned by
// root and writable by nobody else, so no user could have changed or replaced it.

#include <filesystem>
#include <string>

namespace RootOwned {

// Checks the file and its folder (after resolving links); false with the reason otherwise.
bool trusted(const std::filesystem::path& file, std::string& why);

} // namespace RootOwned
