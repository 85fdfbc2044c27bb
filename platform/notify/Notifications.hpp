#pragma once
// Notifications shared by every process of the user's login: signals on the D-Bus session bus.
// A posted notification reaches every observer of its name in every process, the poster included.
// Observers are called on the thread of the QCoreApplication's event loop, so a QCoreApplication
// must exist before the first call; posting is allowed from any thread. Without a session bus the
// notifications stay inside the process, and one log line says why.

#include <cstdint>
#include <functional>
#include <string>

namespace platform::notify {

// The bus vocabulary, shared with every other process of the system.
inline constexpr const char* kInterface = "com.quorinpro.Notifications";
inline constexpr const char* kObjectPath = "/com/quorinpro/Notifications";
inline constexpr const char* kSignal = "Notification";

using Observer = std::function<void(const std::string& name, const std::string& object)>;
using Token = std::uint64_t;

// Sends the notification to every observer of `name`, in this process and the others.
void post(const std::string& name, const std::string& object);

// Calls `observer` for every notification named `name` until the token is removed.
Token addObserver(const std::string& name, Observer observer);
// After this returns the observer is not called again. Unknown tokens are ignored.
void removeObserver(Token token);

// False when no session bus could be reached and delivery stays inside this process.
bool reachesOtherProcesses();

} // namespace platform::notify
