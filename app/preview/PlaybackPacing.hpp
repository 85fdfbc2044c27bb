#pragma once
// The arithmetic of playback: the stored quality's divisor, the decoded size at a divisor, when a
// decoded frame is shown, and the scrubber's steps. Touches nothing but its arguments.

#include <cstdint>
#include <optional>
#include <utility>

namespace preview {

// A frame later than this is skipped while a render runs.
inline constexpr double kLateFrameSlack = 0.04;
// The stepping timer's interval and step.
inline constexpr double kPlaybackStep = 0.1;

// The stored "PlaybackQuality": 1, 2 and 4 as they are, anything else (missing included) 1.
int playbackDivisorOf(std::optional<std::int64_t> stored);

// The decoded size of a track of natural size width x height at `divisor`: each side divided
// (integer division), rounded down to an even number and at least 2. None at divisor 1 or for a
// size with a side not above 0 (decode at the stored size).
std::optional<std::pair<int, int>> playbackSize(double width, double height, int divisor);

// What to do with a decoded frame due at `due` when the media clock reads `now`.
struct FramePacing {
    enum class Action { skip, wait, show } action = Action::show;
    double wait = 0.0; // seconds to sleep before showing, for Action::wait
};
FramePacing paceFrame(double now, double due, bool rendering);

// The scrubber value after a step: value + delta kept within minimum ... maximum.
double steppedTime(double value, double delta, double minimum, double maximum);

// Where play starts: the minimum again when the knob sits within 0.01 s of the maximum.
double playStart(double value, double minimum, double maximum);

} // namespace preview
