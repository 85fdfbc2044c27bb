#pragma once
// Opening the application's "quorinpro://" URLs from the effects. xdg-open is started detached and
// cannot tell whether a handler exists, so the desktop's default handler of the scheme is asked
// first: without one the URL counts as not opened.

#include <string>

namespace LinkOpener {

// The desktop entry registered for x-scheme-handler/quorinpro, empty when none (or when xdg-mime
// is missing or does not answer within its time-out).
std::string schemeHandler();

// False when no handler is registered or xdg-open cannot be started.
bool open(const std::string& url);

} // namespace LinkOpener
