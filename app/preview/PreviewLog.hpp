#pragma once
// Where the preview's log lines go: the application points this at its one log; until then they go
// to standard error.

#include <functional>
#include <string>

namespace preview {

void setLogSink(std::function<void(const std::string&)> sink);
void log(const std::string& line);

} // namespace preview
