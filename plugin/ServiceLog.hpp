#pragma once
// The plug-in service's log: the process's one sink, the system log under the ident "Quorin Pro".

#include <functional>
#include <string>
#include <string_view>

namespace ServiceLog {

void write(std::string_view line);

// Where lines go instead of the system log (tests); an empty sink restores the system log.
void setSink(std::function<void(const std::string&)> sink);

} // namespace ServiceLog
