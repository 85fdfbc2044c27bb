/*
 * Turns stored settings, track sizes and clock readings into playback decisions, each function
 * depending on its arguments alone.
 */
#include "app/preview/PlaybackPacing.hpp"

#include <algorithm>

namespace preview {

int playbackDivisorOf(std::optional<std::int64_t> stored)
{
    const std::int64_t value = stored.value_or(0);
    return value == 2 || value == 4 ? int(value) : 1;
}

std::optional<std::pair<int, int>> playbackSize(double width, double height, int divisor)
{
    if (divisor <= 1 || !(width > 0) || !(height > 0))
        return std::nullopt;
    // A side of 1919 at divisor 4 becomes 479, then 478.
    const auto side = [divisor](double natural) { return std::max(int(natural) / divisor / 2 * 2, 2); };
    return std::pair{side(width), side(height)};
}

FramePacing paceFrame(double now, double due, bool rendering)
{
    // Lateness alone drops nothing: with no render running, even a very late frame is shown.
    if (now > due + kLateFrameSlack && rendering)
        return {FramePacing::Action::skip, 0.0};
    if (now < due)
        return {FramePacing::Action::wait, due - now};
    return {FramePacing::Action::show, 0.0};
}

double steppedTime(double value, double delta, double minimum, double maximum)
{
    return std::min(std::max(value + delta, minimum), maximum);
}

// Without this, play pressed at the end would stop at once.
double playStart(double value, double minimum, double maximum) { return value >= maximum - 0.01 ? minimum : value; }

} // namespace preview
