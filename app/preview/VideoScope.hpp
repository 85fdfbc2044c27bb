#pragma once
// The four scopes and the three style toggles they share.

#include <array>
#include <optional>
#include <string>
#include <utility>

namespace preview {

enum class VideoScope { waveform = 0, parade = 1, vectorscope = 2, histogram = 3 };

inline constexpr std::array<VideoScope, 4> allScopes = {VideoScope::waveform, VideoScope::parade,
                                                        VideoScope::vectorscope, VideoScope::histogram};

std::string title(VideoScope scope);
// Nothing outside 0...3.
std::optional<VideoScope> scopeFromRaw(int raw);
// BT.709 colour differences (Cb, Cr) of an RGB colour.
std::pair<double, double> chroma(double r, double g, double b);

struct ScopeStyle {
    bool coloredWaveform = false;
    bool tenBit = false;
    bool vectorZoom = false;

    double chromaScale() const { return vectorZoom ? 2.0 : 1.0; }
    friend bool operator==(const ScopeStyle&, const ScopeStyle&) = default;
};

} // namespace preview
