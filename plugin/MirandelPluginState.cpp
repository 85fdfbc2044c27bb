// The per-frame state of all three effects: the visible controls' state, or that of the effect's
// grade or of the timeline's clip under the frame, with the grade, link id and time as a tail.

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "platform/fxplug/FxParameterAPIs.hpp"
#include "platform/fxplug/FxTimingAPI.hpp"
#include "plugin/EffectParameterIDs.hpp"
#include "plugin/LUTInfo.hpp"
#include "plugin/LinkedEffects.hpp"
#include "plugin/MirandelBridge.hpp"
#include "plugin/MirandelCatalog.hpp"
#include "plugin/MirandelEditorPlugIn.hpp"
#include "plugin/MirandelPlugIn.hpp"
#include "plugin/MirandelState.hpp"
#include "plugin/MirandelStateTail.hpp"
#include "plugin/ServiceLog.hpp"

using namespace platform::fxplug;
using namespace EffectParameterIDs;

namespace {

constexpr int kNoRetrievalAPI = 100020;
constexpr int kNoState = 100021;
constexpr int kGradeUnreadable = 100022;

// Limits for the two diagnostic lines; a lost update only moves when one is written.
std::atomic<double> lastStateLog{-1e300};
std::atomic<double> lastTimelineLog{-1e300};

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// True when more than interval seconds have passed since the last call that returned true, and
// only then is the stored time moved. The start value of -1e300 makes the first call due.
bool due(std::atomic<double>& last, double interval)
{
    const double now = wallSeconds();
    if (now - last.load(std::memory_order_relaxed) <= interval)
        return false;
    last.store(now, std::memory_order_relaxed);
    return true;
}

// The pattern must take three doubles, an int and a size_t in that order. Text beyond 255
// characters is cut off.
std::string format(const char* pattern, double a, double b, double c, int d, size_t e)
{
    char line[256];
    std::snprintf(line, sizeof line, pattern, a, b, c, d, e);
    return line;
}

// Turns the visible controls into settings at one time. The results of the scalar reads are
// ignored, which is why each variable starts at a usable value: 1 for contrast and saturation, 0
// for the other corrections.
MirandelCatalog::MirandelSettings readSettings(const FxParameterRetrievalAPI_v6& read, const FxTime& time)
{
    double exposure = 0.0;
    bool soften = true;
    int32_t inputGamma = 0, inputColorSpace = 0, outputGamma = 0;
    read.getFloatValue(exposure, kExposure, time);
    read.getBoolValue(soften, kSoften, time);
    read.getIntValue(inputGamma, kInputGamma, time);
    read.getIntValue(inputColorSpace, kInputColorSpace, time);
    read.getIntValue(outputGamma, kOutputGamma, time);
    // The two input popups are resolved together, since their combination gives the transfer
    // curve, the gamut and whether the input is the host's own.
    const auto input = MirandelCatalog::MirandelResolveInput(inputGamma, inputColorSpace);

    MirandelCatalog::MirandelSettings settings = MirandelCatalog::MirandelDefaultSettings();
    settings.transfer = input.transfer;
    settings.gamut = input.gamut;
    // Negative values become 0 before the conversion. Otherwise -1 would turn into 4294967295, and
    // the later limit would make it the last output gamma instead of the first.
    settings.outputGamma = uint32_t(std::max(outputGamma, 0));
    settings.hostInput = input.hostInput ? 1 : 0;
    settings.soften = soften ? 1 : 0;
    settings.exposure = float(exposure);

    double temperature = 0.0, tint = 0.0, contrast = 1.0, saturation = 1.0;
    read.getFloatValue(temperature, kTemperature, time);
    read.getFloatValue(tint, kTint, time);
    read.getFloatValue(contrast, kContrast, time);
    read.getFloatValue(saturation, kSaturation, time);
    settings.temperature = float(temperature);
    settings.tint = float(tint);
    settings.contrast = float(contrast);
    settings.saturation = float(saturation);

    for (size_t i = 0; i < MirandelCatalog::kWheelCount; ++i) {
        double x = 0.0, y = 0.0, ev = 0.0;
        // The point runs from 0 to 1 with its centre at 0.5, and is stored from -1 to 1: 0.5 gives
        // 0 and 0.75 gives 0.5. The result has to be checked, because the starting 0 would map to
        // -1, a full deflection, and not to neutral.
        if (read.getXValue(x, y, MirandelWheelID(i), time)) {
            settings.wheels[2 * i] = float(2 * x - 1);
            settings.wheels[2 * i + 1] = float(2 * y - 1);
        }
        if (read.getFloatValue(ev, MirandelWheelExposureID(i), time))
            settings.wheelExposure[i] = float(ev);
    }
    return settings;
}

// The timeline's grade at the frame, and the frame's timeline seconds.
std::string timelineFrameGrade(const std::string& timeline, const FxTimingAPI_v4* timing, const FxTime& renderTime,
                               double& time)
{
    // Without a timing interface the render time serves as the timeline time and the in point
    // counts as 0.
    FxTime timelineTime = renderTime;
    FxTime inPoint = FxTime::zero();
    if (timing) {
        timing->timelineTimeFromInputTime(timelineTime, renderTime);
        timing->inPointTimeOfTimelineForEffect(inPoint);
    }
    const double t = timelineTime.seconds();
    const double start = inPoint.isNumeric() ? inPoint.seconds() : 0.0;
    // No grade under the frame gives an empty string, which makes pluginState keep the state of
    // the visible controls.
    const std::string grade = MirandelBridge::timelineGrade(timeline, t, start).value_or("");
    if (due(lastTimelineLog, 2.0))
        ServiceLog::write(format("Quorin Pro: timeline frame at render %.3f s, timeline %.3f s, in point %.3f s, "
                                 "timing API %d, grade %zu bytes",
                                 renderTime.seconds(), t, start, timing ? 1 : 0, grade.size()));
    time = t;
    return grade;
}

} // namespace

// Builds the state from the controls first, lets a grade replace it, and adds the tail last. The
// order of precedence is the timeline, then the effect's own grade, then the controls. The output
// is assigned only at the end, so a failed call leaves it untouched.
bool MirandelPlugIn::pluginState(FxPluginState& state, const FxTime& renderTime, FxQuality, FxError* error)
{
    const auto* read = apiFor<FxParameterRetrievalAPI_v6>(m_apiManager);
    if (!read)
        return setError(error, kNoRetrievalAPI,
                        "Unable to retrieve FxParameterRetrievalAPI_v6 in" + std::string(53, ' ') +
                            "[-pluginStateAtTime:]");
    // May be empty at this point. That is not yet an error, because a grade found below replaces
    // the result; the check comes after that.
    std::optional<MirandelCatalog::MirandelState> made =
        MirandelCatalog::MirandelMakeState(readSettings(*read, renderTime));

    std::string grade, instance;
    read->getStringParameterValue(grade, kGrade);
    read->getStringParameterValue(instance, kLink);
    // Not a number stands for an unknown timeline time. It is replaced for a linked effect whose
    // time could be converted, or when a timeline is read.
    double time = std::nan("");
    const auto* timing = apiFor<FxTimingAPI_v4>(m_apiManager);

    std::string timeline;
    const bool timelineRead = read->getStringParameterValue(timeline, kTimeline);
    // Null for the plain filter, which therefore skips registration. A linked effect registers on
    // each state call, with the link id just read.
    if (MirandelEditorPlugIn* linked = linkedEffect()) {
        LinkedEffects::registerEffect(linked, instance);
        FxTime timelineTime;
        if (timing && timing->timelineTimeFromInputTime(timelineTime, renderTime))
            time = timelineTime.seconds();
        if (due(lastStateLog, 3.0)) {
            char line[256];
            std::snprintf(line, sizeof line,
                          "Quorin Pro: render state for %p: link %zu chars, timeline read %d (%zu chars), grade %zu "
                          "chars",
                          static_cast<const void*>(linked), instance.size(), timelineRead ? 1 : 0, timeline.size(),
                          grade.size());
            ServiceLog::write(line);
        }
    }
    // A timeline overrides the effect's own grade even when it has nothing at this frame: grade
    // then becomes empty and the controls' state stands.
    if (timelineRead && !timeline.empty())
        grade = timelineFrameGrade(timeline, timing, renderTime, time);

    if (!grade.empty()) {
        const auto description = LUTInfo(grade);
        // Only the mode is taken from the description. The new state starts from default settings,
        // so the control values read above no longer count; the grade itself travels in the tail.
        made = description ? MirandelCatalog::MirandelMakeLUTState(description->mode) : std::nullopt;
        if (!made)
            return setError(error, kGradeUnreadable, "Quorin Pro: could not read the grade");
    }
    if (!made)
        return setError(error, kNoState, "Quorin Pro: curve or color space missing from CameraProfiles.plist");
    // With neither a grade nor a link id the state stays at its bare size, without a tail.
    if (!grade.empty() || !instance.empty())
        made = MirandelCatalog::MirandelAppendTail(*made, {grade, instance, time});
    state = std::move(*made);
    return true;
}
