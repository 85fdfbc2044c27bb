#pragma once
// The folded tool groups and section arrows, as plain text decisions: group keys, the list of
// folded groups kept under "ClosedToolGroups", and the names the section arrows show.

#include <string>
#include <vector>

namespace inspector {

inline constexpr const char* closedGroupsKey = "ClosedToolGroups";

// The section name, "/", and the group title.
std::string groupKey(const std::string& section, const std::string& title);
// The group title a key shows: its last "/"-separated part.
std::string groupTitle(const std::string& key);
bool isFolded(const std::vector<std::string>& closed, const std::string& key);
// The list with the key taken out when present, else added.
std::vector<std::string> toggled(std::vector<std::string> closed, const std::string& key);

// The arrow's tooltip: "Expand <name>" when folded, "Collapse <name>" when open.
std::string arrowTip(bool collapsed, const std::string& name);
// The section name an arrow's tooltip carries: its words after the first, joined by single spaces.
std::string arrowName(const std::string& tooltip);

} // namespace inspector
