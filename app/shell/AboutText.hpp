#pragma once
// The About window's texts and links, fixed at build time.

#include <QUrl>
#include <string>

namespace AboutText {

QUrl website();
QUrl documentation();
// The name after "Developed by "; empty when the build names none.
std::string developer();
// The version as shown: its first letter in upper case, "?" when there is none.
std::string displayedVersion(const std::string& version);

} // namespace AboutText
