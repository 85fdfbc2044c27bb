#pragma once
// The registry of open linked effects (instance id to the effect that carries it), how the
// application's writes reach them (the grade notification and a 250 ms poll of the link files'
// dates), and the table of instances whose user opened the application in this run.

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

class MirandelEditorPlugIn;

namespace LinkedEffects {

inline constexpr int kPollIntervalMs = 250;

// Maps the id to the effect (replacing another effect) when the id is valid; a new mapping is
// logged and the application's current text is re-delivered on the main thread. The first call
// starts the poll and installs the notification observer.
void registerEffect(MirandelEditorPlugIn* effect, std::string_view instance);
// Removes every id that maps to the effect.
void unregisterEffect(const MirandelEditorPlugIn* effect);
// The effect registered for the id; nullptr when none. Only for the main thread's deliveries.
MirandelEditorPlugIn* find(std::string_view instance);
size_t registeredCount();

// The opened-links table: ids whose "Open Quorin Pro" button was pressed; never emptied.
void markOpened(std::string_view instance);
bool isOpened(std::string_view instance);
// The table's lock, which the frame hand-off's throttle also takes.
std::mutex& openedLock();
// isOpened for a caller that holds openedLock.
bool isOpenedLocked(std::string_view instance);

} // namespace LinkedEffects
