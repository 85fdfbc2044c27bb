/*
 * Names the scopes, checks raw numbers before they become scopes, and computes a colour's chroma
 * pair.
 */
#include "app/preview/VideoScope.hpp"

#include "app/preview/ScopeMaths.hpp"

namespace preview {

std::string title(VideoScope scope)
{
    switch (scope) {
    case VideoScope::waveform: return "Waveform";
    case VideoScope::parade: return "RGB Parade";
    case VideoScope::vectorscope: return "Vectorscope";
    case VideoScope::histogram: return "Histogram";
    }
    return {};
}

std::optional<VideoScope> scopeFromRaw(int raw)
{
    // The bounds must follow the enum's values, since the cast itself accepts a number that names
    // no scope.
    if (raw < 0 || raw > 3)
        return std::nullopt;
    return static_cast<VideoScope>(raw);
}

std::pair<double, double> chroma(double r, double g, double b)
{
    const double y = scope_maths::luma(r, g, b);
    return {(b - y) / scope_maths::cbDivisor, (r - y) / scope_maths::crDivisor};
}

} // namespace preview
