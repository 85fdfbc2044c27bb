#pragma once
// The two parts of the uninstall: the script run as the user, then as administrator through
// pkexec and the root-owned helper installed beside the program. Argument lists only, no shell
// command is ever built from a path.

#include <filesystem>
#include <optional>

namespace Uninstall {

// <prefix>/libexec/quorin-pro/quorin-pro-uninstall-helper for the running program.
std::filesystem::path helper();

// Runs `/bin/sh script --user [--data]` and waits for it; false when it could not start.
bool runUserPart(const std::filesystem::path& script, bool data);

// Runs `pkexec helper` and waits; true only when it ran and succeeded.
bool runSystemPart(const std::filesystem::path& helper);

} // namespace Uninstall
