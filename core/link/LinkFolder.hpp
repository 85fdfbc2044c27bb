#pragma once
// The link folder that the application, the plug-in service and the workflow extension share, the
// per-instance folders in it, and the names of every file they exchange.
//
// Instance ids are UUID texts. Either letter case is accepted, but folders are named, and ids
// compared, by the upper-case canonical text (the plug-in makes upper-case ids), so the per-instance
// paths take a parsed id: an unchecked text cannot reach the file system.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/model/Uuid.hpp"

namespace FinalCutLink {

// True exactly for the 8-4-4-4-12 hexadecimal UUID form, in either case, with nothing around it.
bool isValid(std::string_view instance);
// The parsed id, or nothing for a text that fails isValid.
std::optional<Uuid> instanceId(std::string_view instance);
// The upper-case canonical text of a valid id.
std::optional<std::string> canonicalInstance(std::string_view instance);

// "Library/Application Support/Quorin Pro/Final Cut" of the home folder.
std::filesystem::path base();

std::filesystem::path directory(const Uuid& instance);
std::filesystem::path gradeURL(const Uuid& instance);
std::filesystem::path timelineURL(const Uuid& instance);
std::filesystem::path frameURL(const Uuid& instance);

std::filesystem::path incomingTimelineURL();
std::filesystem::path lastDroppedTimelineURL();
std::filesystem::path appRunningURL();
std::filesystem::path updateAvailableURL();
std::filesystem::path pluginInfoURL();

// Creates the link folder and its missing parents, each new one private to the user.
bool createBase(std::error_code& error);
// The same for an instance folder (and the link folder above it); fails with errc::not_a_directory
// when the instance's name holds anything but a real folder.
bool createDirectory(const Uuid& instance, std::error_code& error);
// Whether the instance folder exists as a real folder. A symbolic link in its place would take the
// files read, written and removed there to wherever it points, so such a folder is skipped.
bool isRealDirectory(const Uuid& instance);

} // namespace FinalCutLink
