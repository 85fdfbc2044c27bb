#pragma once
// The audit of a view tree for controls a user cannot identify: each control needs a tool tip, and
// an accessible name or a title. Labels (read-only fields) are not controls.

#include <QWidget>
#include <string>
#include <vector>

namespace ControlAudit {

// The unqualified type name of the object as the program declares it.
std::string typeName(const QObject* object);

// Appends a line for each failing control of the tree under `view`; `path` names the ancestors
// walked so far, each behind a "/".
void walk(const QWidget* view, const std::string& path, std::vector<std::string>& lines);

// "AUDIT <count> controls", then "AUDIT " before each line; every line ends with a line feed.
std::string report(const std::vector<std::string>& lines);

} // namespace ControlAudit
