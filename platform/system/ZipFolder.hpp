#pragma once
// Zips a folder with libzip; the archive's top level holds the folder itself, so unpacking it
// gives back one folder of that name.

#include <filesystem>
#include <string>

namespace platform::system {

// False with a message when the folder cannot be read or the zip cannot be written; no partial
// zip is left behind then.
bool zipFolder(const std::filesystem::path& folder, const std::filesystem::path& zipFile, std::string& error);

} // namespace platform::system
