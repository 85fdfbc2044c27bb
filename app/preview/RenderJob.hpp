#pragma once
// What one render job gets and what it hands back: the snapshot taken on the main thread and the
// result installed there, with the checks that drop stale results.

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/preview/Preview.hpp"

namespace preview {

struct RenderSnapshot {
    SourcePicture source;
    // The hover grade or the selected clip's, already reduced to its transforms when `before` is on.
    Grade grade;
    bool bypass = false;
    bool before = false;
    // The active scope modes without the histogram.
    std::vector<VideoScope> scopes;
    bool histogramScope = false;
    ScopeStyle style;
    float brightness = 1.0f;
    TraceSizes traceSizes;
    int inspecting = 0;
    CorrectionStage stage = CorrectionStage::curves;
    int serial = 0;
};

struct RenderResult {
    // The picture, or the renderer's error text.
    std::variant<Bitmap, std::string> picture;
    std::optional<CurveHistogram> curveHistogram;
    std::vector<std::pair<ScopeTrace, std::vector<Bitmap>>> traces;
    std::optional<CurveHistogram> histogramPicture;
    int serial = 0;
    std::vector<VideoScope> scopes;
    bool bypass = false;
    bool before = false;
    CorrectionStage stage = CorrectionStage::curves;

    bool failed() const { return std::holds_alternative<std::string>(picture); }
};

// The controls as they are when a result comes back.
struct RenderControls {
    int sourceSerial = 0;
    // The active scope modes without the histogram.
    std::vector<VideoScope> scopes;
    bool bypass = false;
    bool before = false;
};

// Runs on the render queue; never throws (a failed render is the result's picture error).
RenderResult runRenderJob(const RenderSnapshot& snapshot, GPUPreview* gpu);

// Whether the result still belongs to the controls.
bool stillCurrent(const RenderResult& result, const RenderControls& controls);

// The status line after installing; `timelineNotice` is empty or begins " · ".
std::string statusText(const RenderResult& result, const std::string& timelineNotice);

// The active modes in their order without the histogram.
std::vector<VideoScope> withoutHistogram(const std::vector<VideoScope>& modes);

} // namespace preview
