#pragma once
// Where things live on disk: the home folder, the XDG places that stand in for the "Library/..."
// folders of the home folder, the system-wide support folder and the bundle resources.

#include <filesystem>
#include <string_view>
#include <system_error>

namespace platform::paths {

// $HOME, else the home folder of the user database.
std::filesystem::path home();
// The home folder that the user database (getpwuid_r) gives the process's real user, whatever
// $HOME says. False, with error set, when the database has no usable entry.
bool accountHome(std::filesystem::path& folder, std::error_code& error);
// The data folder of a home folder: $XDG_DATA_HOME when set, else its ".local/share". Every process
// of the product names the data folder by this one rule, whichever home it starts from.
std::filesystem::path dataHome(const std::filesystem::path& homeFolder);

// $XDG_DATA_HOME, $XDG_CONFIG_HOME, $XDG_STATE_HOME, $XDG_CACHE_HOME with their standard defaults.
std::filesystem::path dataHome();
std::filesystem::path configHome();
std::filesystem::path stateHome();
std::filesystem::path cacheHome();

// "Library/Application Support/<name>" of the home folder.
std::filesystem::path applicationSupport(std::string_view name);
// "Library/Logs/<name>" of the home folder.
std::filesystem::path logs(std::string_view name);
// Maps a path relative to the home folder that starts with "Library/Application Support/" or
// "Library/Logs/" onto its place here; any other relative path stays under the home folder.
std::filesystem::path fromHomeRelative(std::string_view relative);

// The product's own support folder, "Quorin Pro".
inline constexpr std::string_view kProductName = "Quorin Pro";
std::filesystem::path productSupport();

// The system-wide support folder ("<prefix>/share/Quorin Pro"); $QUORIN_SYSTEM_SUPPORT overrides it.
std::filesystem::path systemSupport();

// The bundle resources: $QUORIN_RESOURCES, else "<prefix>/share/quorin-pro" of the module's own
// install prefix, else the build tree's resources folder.
std::filesystem::path resources();
std::filesystem::path resource(std::string_view name);

// The folder of the running executable.
std::filesystem::path executableFolder();
// The folder of the module that holds this code: the shared library when it was linked into one
// (a service or an extension a host loaded), else the running executable's.
std::filesystem::path moduleFolder();
// The install prefix of a module folder: "<prefix>/lib/quorin-pro" (the build's
// QUORIN_INSTALL_LIBRARY_DIR) for the libraries that hosts load, "<prefix>/bin" (or any other
// folder) for programs.
std::filesystem::path installPrefix(const std::filesystem::path& folder);

// Creates a folder and any missing parents, each new one with mode 0700. Existing folders keep
// their mode. Returns false (and sets error) when the folder cannot be made.
bool createPrivateFolder(const std::filesystem::path& folder, std::error_code& error);

} // namespace platform::paths
