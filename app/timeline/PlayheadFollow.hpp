#pragma once
// Following Final Cut's playhead: which reports count as moves, and what a reported time asks of
// the selection and the shown frame.

#include <cstddef>
#include <map>
#include <optional>
#include <string>

#include "core/link/Project.hpp"

namespace PlayheadFollow {

inline constexpr const char* kPanel = "panel";
inline constexpr const char* kFrame = "frame";
// Reports closer than this to the previous one of their source are no move.
inline constexpr double kMoveThreshold = 0.001;
// File-time changes within the selected clip at or below this leave the frame as it is.
inline constexpr double kReloadThreshold = 0.004;
inline constexpr double kReloadDelay = 0.06;

inline constexpr const char* kStaleNotice =
    " · THE FINAL CUT TIMELINE CHANGED: drag the project in again so each grade follows its clip";
inline constexpr const char* kStaleMessage = "The timeline changed in Final Cut";
inline constexpr const char* kStaleDetails =
    "A clip was deleted, moved or trimmed. Quorin Pro places each grade by its clip's position, so until you drag "
    "the project in again the grades fall on the old positions. Drag the project from Final Cut onto Quorin Pro (or "
    "the Quorin Pro panel): every grade goes back to its clip.";

// Records the time for the source and tells whether it is a move: away from the source's previous
// time by more than kMoveThreshold (which clears pickedHere), or its first report unless the user
// picked a clip here.
bool moved(std::map<std::string, double>& last, bool& pickedHere, double seconds, const std::string& source);

// What a playhead time asks for.
struct Step {
    enum class Kind {
        none,   // nothing changes
        select, // clip index takes file seconds and is selected
        reload, // the selected clip takes file seconds and its frame is read again (panel reports)
        show,   // the selected clip takes file seconds and the timeline frame is shown (frames)
    };
    Kind kind = Kind::none;
    std::size_t index = 0;
    double file = 0.0;
};

// A report of the workflow extension's panel, already judged a move.
Step panel(const Project& project, double seconds, bool dragging);
// A frame of the timeline effect at its time; moved says whether the time was a move.
Step frame(const Project& project, double seconds, bool moved, bool dragging);

// Whether a reported change of the timeline named (or not) makes the project stale now.
bool makesStale(const Project& project, const std::optional<std::string>& name, bool alreadyStale);

} // namespace PlayheadFollow
