/*
 * Renders one snapshot into one self-contained result. runRenderJob copies the identifying fields
 * first, so even a failed render can be matched later, then pairs each trace with its images.
 * stillCurrent compares those fields with the present controls, and statusText words the outcome.
 */
#include "app/preview/RenderJob.hpp"

#include <algorithm>
#include <map>

namespace preview {

RenderResult runRenderJob(const RenderSnapshot& snapshot, GPUPreview* gpu)
{
    RenderResult result;
    result.serial = snapshot.serial;
    result.scopes = snapshot.scopes;
    result.bypass = snapshot.bypass;
    result.before = snapshot.before;
    result.stage = snapshot.stage;
    std::optional<CurveHistogram> curveHistogram;
    if (!snapshot.bypass)
        curveHistogram = CurveHistogram();
    std::vector<ScopeTrace> traces;
    TraceImages images;
    RenderOptions options{snapshot.grade, snapshot.bypass, snapshot.scopes,     snapshot.inspecting,
                          snapshot.stage, snapshot.style,  snapshot.traceSizes, snapshot.brightness};
    try {
        Bitmap picture = Preview::render(snapshot.source, options, gpu, traces, curveHistogram, images);
        // Must run before the picture is moved into the result two lines further down.
        if (snapshot.histogramScope && !snapshot.bypass)
            result.histogramPicture = CurveHistogram::ofPicture(picture);
        result.picture = std::move(picture);
    } catch (const std::exception& error) {
        // The variant now holds text, which makes failed() true. The traces and the curve
        // histogram are still handed on below.
        result.picture = std::string(error.what());
    }
    result.curveHistogram = std::move(curveHistogram);
    for (ScopeTrace& trace : traces) {
        auto found = images.find(trace.mode);
        // Images the renderer already made are moved out; otherwise the trace draws its own. The
        // list has to exist before the trace itself is moved away.
        std::vector<Bitmap> list =
            found != images.end() ? std::move(found->second) : trace.densityImages(snapshot.brightness);
        result.traces.emplace_back(std::move(trace), std::move(list));
    }
    return result;
}

bool stillCurrent(const RenderResult& result, const RenderControls& controls)
{
    // Scopes compare in order, so the same modes rearranged count as stale. The stage is carried
    // in the result but takes no part here.
    return result.serial == controls.sourceSerial && result.scopes == controls.scopes &&
        result.bypass == controls.bypass && result.before == controls.before;
}

std::string statusText(const RenderResult& result, const std::string& timelineNotice)
{
    // An error outranks bypass, and bypass outranks before.
    if (const auto* error = std::get_if<std::string>(&result.picture))
        return "Render error: " + *error;
    if (result.bypass)
        return "Original · Unprocessed";
    if (result.before)
        return "Before · CST only" + timelineNotice;
    return "SDR Preview" + timelineNotice;
}

std::vector<VideoScope> withoutHistogram(const std::vector<VideoScope>& modes)
{
    std::vector<VideoScope> out;
    std::copy_if(modes.begin(), modes.end(), std::back_inserter(out),
                 [](VideoScope m) { return m != VideoScope::histogram; });
    return out;
}

} // namespace preview
