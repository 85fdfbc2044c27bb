/*
 * Brackets parameter changes between the host's startAction and endAction, and offers the link and
 * URL helpers that the linked effects share. Callers need complete() to be true before
 * storeIfChanged, which uses the read and write interfaces without testing them. The bracket
 * closes at end() or, failing that, in the destructor.
 */
#include "plugin/LinkedEffectsActions.hpp"

#include "plugin/EffectParameterIDs.hpp"
#include "plugin/LinkOpener.hpp"
#include "plugin/MainQueue.hpp"
#include "plugin/MirandelBridge.hpp"
#include "plugin/ServiceLog.hpp"

using namespace platform::fxplug;

EffectAction::EffectAction(const PROAPIAccessing* manager, const void* sender)
    : actions(apiFor<FxCustomParameterActionAPI_v4>(manager)), setting(apiFor<FxParameterSettingAPI_v5>(manager)),
      read(apiFor<FxParameterRetrievalAPI_v6>(manager)), m_sender(sender)
{
    if (actions) {
        actions->startAction(m_sender);
        m_open = true;
    }
}

EffectAction::~EffectAction() { end(); }

void EffectAction::end()
{
    // The flag is set only after startAction, so a missing interface is not touched and a second
    // end() does nothing.
    if (m_open)
        actions->endAction(m_sender);
    m_open = false;
}

bool EffectAction::storeIfChanged(const std::string& text, uint32_t parameterID)
{
    std::string current;
    read->getStringParameterValue(current, parameterID);
    return current == text || setting->setStringParameterValue(text, parameterID);
}

std::string EffectAction::missingLine(std::string_view what) const
{
    return "Quorin Pro: cannot store the " + std::string(what) + ", host APIs missing (action " +
        (actions ? "1" : "0") + ", write " + (setting ? "1" : "0") + ", read " + (read ? "1" : "0") + ")";
}

ButtonLink readButtonLink(EffectAction& action, uint32_t textParameter)
{
    ButtonLink link;
    if (action.read) {
        action.read->getStringParameterValue(link.id, EffectParameterIDs::kLink);
        action.read->getStringParameterValue(link.text, textParameter);
    }
    // Without the read interface the id is still empty here, so it is replaced as well.
    if (!MirandelBridge::isValidInstance(link.id)) {
        link.id = MirandelBridge::makeInstance();
        link.newIdStored =
            action.setting && action.setting->setStringParameterValue(link.id, EffectParameterIDs::kLink);
    }
    return link;
}

void openLinkURL(const std::string& url)
{
    // The URL is copied because the work may run after the caller has returned.
    MainQueue::async([url] {
        if (!LinkOpener::open(url))
            ServiceLog::write("Quorin Pro: the system could not open " + url);
    });
}
