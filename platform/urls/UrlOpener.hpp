#pragma once
// Opening a URL with the desktop's handler of its scheme (xdg-open), as a detached process given
// the URL as its single argument; no shell sees the text.

#include <string>

namespace platform::urls {

// False, with `error` set when given, when the text is not an absolute URL or xdg-open cannot be
// started. Whether the handler then succeeds is not known here.
bool open(const std::string& url, std::string* error = nullptr);

} // namespace platform::urls
