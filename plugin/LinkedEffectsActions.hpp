#pragma once
// What the linked effects' button and deliveries share: the three host interfaces of a change
// made outside a host call, bracketed by startAction/endAction, and the opening of a link URL.

#include <string>
#include <string_view>

#include "platform/fxplug/FxParameterAPIs.hpp"
#include "platform/fxplug/PROAPIAccessing.hpp"

class EffectAction {
public:
    // Finds the interfaces and starts the action (when the host has the action interface).
    EffectAction(const platform::fxplug::PROAPIAccessing* manager, const void* sender);
    // Ends the action if end() was not called.
    ~EffectAction();
    EffectAction(const EffectAction&) = delete;
    EffectAction& operator=(const EffectAction&) = delete;

    void end();
    bool complete() const { return actions && setting && read; }
    // Stores the text unless the parameter already holds it; true when it holds it afterwards.
    bool storeIfChanged(const std::string& text, uint32_t parameterID);
    // "Quorin Pro: cannot store the <what>, host APIs missing (action %d, write %d, read %d)".
    std::string missingLine(std::string_view what) const;

    platform::fxplug::FxCustomParameterActionAPI_v4* actions;
    platform::fxplug::FxParameterSettingAPI_v5* setting;
    platform::fxplug::FxParameterRetrievalAPI_v6* read;

private:
    const void* m_sender;
    bool m_open = false;
};

// What a linked effect's button reads inside its action: the link id (a new one, stored in the
// link parameter, when it was missing or invalid) and the text it hands over.
struct ButtonLink {
    std::string id;
    std::string text;
    bool newIdStored = true; // false when a new id could not be stored
};
ButtonLink readButtonLink(EffectAction& action, uint32_t textParameter);

// Opens the URL on the main thread; logs when no application takes it.
void openLinkURL(const std::string& url);
