#pragma once
// Opening a URL with the desktop's handler of its scheme (xdg-open), given the URL as its single
// argument; no shell sees the text.

#include <chrono>
#include <functional>
#include <string>

class QObject;

namespace platform::urls {

// As a detached process. False, with `error` set when given, when the text is not an absolute URL
// or xdg-open cannot be started. Whether the handler then succeeds is not known here.
bool open(const std::string& url, std::string* error = nullptr);

// How long a hand-over may take to fail before it counts as made: xdg-open may run the handler it
// starts (the application itself) until that quits.
inline constexpr std::chrono::milliseconds kHandOverWait{5000};

// Opens the URL and reports on the main thread whether the desktop took it: false when the text is
// not a URL, xdg-open cannot be started, or it fails within kHandOverWait (no handler for the
// scheme, the handler's program missing); true when it succeeds or is still at work by then.
// Nothing is reported once `context` is gone; closing it never stops the hand-over.
void open(const std::string& url, QObject* context, std::function<void(bool opened)> done);

} // namespace platform::urls
