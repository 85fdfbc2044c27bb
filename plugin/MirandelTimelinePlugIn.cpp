/*
 * Carries the timeline text between the effect's parameters and the app. Opening the editor reads
 * the saved text and link id, hands both to the bridge and opens a link to the app; appSentGrade
 * takes the text that comes back and stores it. Each of the two does its parameter work between
 * constructing an EffectAction and calling its end().
 */
#include "plugin/MirandelTimelinePlugIn.hpp"

#include "core/link/LinkURL.hpp"
#include "plugin/EffectParameterIDs.hpp"
#include "plugin/EffectParameters.hpp"
#include "plugin/LinkedEffects.hpp"
#include "plugin/LinkedEffectsActions.hpp"
#include "plugin/MirandelBridge.hpp"
#include "plugin/ServiceLog.hpp"

using namespace platform::fxplug;
using namespace EffectParameterIDs;

bool MirandelTimelinePlugIn::addParametersWithError(FxError* error)
{
    return EffectParameters::addTimelineParameters(apiFor<FxParameterCreationAPI_v5>(apiManager()), error);
}

void MirandelTimelinePlugIn::hideGradeParameters()
{
    EffectParameters::hideTimelineParameters(apiFor<FxParameterSettingAPI_v5>(apiManager()));
}

void MirandelTimelinePlugIn::openMirandelEditor()
{
    EffectAction action(apiManager(), this);
    const ButtonLink link = readButtonLink(action, kTimeline); // the store's result is not needed
    const std::string& id = link.id;
    const std::string& timeline = link.text;
    // The references above point into the local link, so they stay usable after the action has
    // ended.
    action.end();
    ServiceLog::write("Quorin Pro: opening the timeline " + id + " (" + std::to_string(timeline.size()) +
                      " bytes saved)");
    // The instance is observed and marked as opened before the timeline is sent and the link
    // opened, so both are in place by the time the app can react.
    observeInstance(id);
    LinkedEffects::markOpened(id);
    MirandelBridge::sendTimeline(timeline, id);
    openLinkURL(FinalCutLink::linkURL(FinalCutLink::timelineHost, id));
}

void MirandelTimelinePlugIn::appSentGrade(const std::optional<std::string>& object)
{
    EffectAction action(apiManager(), this);
    // An incomplete action is still ended, and the effect's stored timeline stays as it was.
    if (!action.complete()) {
        action.end();
        ServiceLog::write(action.missingLine("timeline"));
        return;
    }
    std::string id;
    const bool linkRead = action.read->getStringParameterValue(id, kLink);
    // The id that came with the notification stands in when the parameter gives no valid one. It
    // has to pass the same check before the bridge is asked for a timeline.
    if (!MirandelBridge::isValidInstance(id))
        id = object.value_or("");
    const auto text = MirandelBridge::isValidInstance(id) ? MirandelBridge::timelineFromApp(id) : std::nullopt;
    if (!linkRead)
        ServiceLog::write("Quorin Pro: the effect's link could not be read; using " + object.value_or("(none)"));
    // A missing or empty text never replaces the saved timeline and counts as stored, so the log
    // line then reads 0 bytes and 1.
    const bool stored = !text || text->empty() || action.storeIfChanged(*text, kTimeline);
    action.end();
    ServiceLog::write("Quorin Pro: timeline from the app for " + id + " (" + std::to_string(text ? text->size() : 0) +
                      " bytes) stored in the effect: " + (stored ? "1" : "0"));
}
