#pragma once
// "update-available" of the link folder: present while the application knows of a pending update;
// the plug-in service shows a badge while it exists.

#include <optional>
#include <string>

namespace FinalCutLink {

// A text writes the file (UTF-8 as given); none removes it. Every failure is ignored.
void setUpdateAvailable(const std::optional<std::string>& update);

// The text of the file, or nothing when there is none or it cannot be read.
std::optional<std::string> updateAvailable();

} // namespace FinalCutLink
