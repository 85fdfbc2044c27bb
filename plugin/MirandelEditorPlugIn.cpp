/*
 * Ties one effect instance to the application through an id: it registers the id, hands the grade
 * over when the button is pressed and stores the grade that comes back. The id comes from the link
 * parameter when the instance joins a document, or from readButtonLink on a button press, and both
 * ways end in observeInstance. Grade parameters are used between the creation of an EffectAction
 * and its end(); the application is opened only after that.
 */
#include "plugin/MirandelEditorPlugIn.hpp"

#include <cstdio>

#include "core/link/LinkURL.hpp"
#include "plugin/EffectParameterIDs.hpp"
#include "plugin/EffectParameters.hpp"
#include "plugin/LinkOpener.hpp"
#include "plugin/LinkedEffects.hpp"
#include "plugin/LinkedEffectsActions.hpp"
#include "plugin/MainQueue.hpp"
#include "plugin/MirandelBridge.hpp"
#include "plugin/QuorinHeaderView.hpp"
#include "plugin/QuorinVersionView.hpp"
#include "plugin/ServiceLog.hpp"
#include "plugin/ServiceBundle.hpp"

using namespace platform::fxplug;
using namespace EffectParameterIDs;

MirandelEditorPlugIn::MirandelEditorPlugIn(PROAPIAccessing* apiManager) : MirandelPlugIn(apiManager) { }

// registerEffect was given this raw pointer, so the registry has to drop it before the object is
// gone.
MirandelEditorPlugIn::~MirandelEditorPlugIn() { LinkedEffects::unregisterEffect(this); }

bool MirandelEditorPlugIn::addParametersWithError(FxError* error)
{
    return EffectParameters::addClipParameters(apiFor<FxParameterCreationAPI_v5>(apiManager()), error);
}

void MirandelEditorPlugIn::hideGradeParameters()
{
    EffectParameters::hideClipParameters(apiFor<FxParameterSettingAPI_v5>(apiManager()));
}

void MirandelEditorPlugIn::pluginInstanceAddedToDocument()
{
    hideGradeParameters();
    const auto* read = apiFor<FxParameterRetrievalAPI_v6>(apiManager());
    std::string link;
    // A missing or invalid link registers nothing here; a later button press does so through
    // observeInstance.
    if (read && read->getStringParameterValue(link, kLink) && MirandelBridge::isValidInstance(link))
        observeInstance(link);
}

QWidget* MirandelEditorPlugIn::createViewForParameterID(uint32_t parameterID)
{
    switch (parameterID) {
    case kHeader: return new QuorinHeaderView(QString::fromStdString(effectKind()));
    case kVersion: return new QuorinVersionView(QStringLiteral(QUORIN_SERVICE_SHORT_VERSION));
    default: return nullptr;
    }
}

void MirandelEditorPlugIn::observeInstance(const std::string& instance)
{
    {
        const std::lock_guard lock(m_instanceMutex);
        if (m_instance != instance)
            m_instance = instance;
    }
    // Runs after the lock is released: std::mutex is not recursive, so a call back into instance()
    // on this thread would deadlock inside the block.
    LinkedEffects::registerEffect(this, instance);
}

std::string MirandelEditorPlugIn::instance() const
{
    const std::lock_guard lock(m_instanceMutex);
    return m_instance;
}

void MirandelEditorPlugIn::openMirandelEditor()
{
    EffectAction action(apiManager(), this);
    const auto [id, grade, stored] = readButtonLink(action, kGrade);
    if (!stored)
        ServiceLog::write("Quorin Pro: could not store the link in the effect");
    // Noted for the log line before end() closes the action.
    const int present[3] = {action.actions ? 1 : 0, action.read ? 1 : 0, action.setting ? 1 : 0};
    action.end();
    char line[320];
    std::snprintf(line, sizeof line,
                  "Quorin Pro: opening the app for %s (action %d, read %d, write %d, grade %zu bytes)", id.c_str(),
                  present[0], present[1], present[2], grade.size());
    ServiceLog::write(line);
    observeInstance(id);
    // The grade goes out before the link is opened, so that it does not trail behind the
    // application's start.
    MirandelBridge::sendGrade(grade, id);
    LinkedEffects::markOpened(id);
    openLinkURL(FinalCutLink::linkURL(FinalCutLink::editorHost, id));
}

void MirandelEditorPlugIn::appSentGrade(const std::optional<std::string>& object)
{
    const std::string id = object ? *object : instance();
    if (!MirandelBridge::isValidInstance(id))
        return;
    // A missing or empty text returns before an action is opened, so it cannot replace the stored
    // grade.
    const auto text = MirandelBridge::gradeFromApp(id);
    if (!text || text->empty())
        return;
    EffectAction action(apiManager(), this);
    if (!action.complete()) {
        action.end();
        ServiceLog::write(action.missingLine("grade"));
        return;
    }
    const bool stored = action.storeIfChanged(*text, kGrade);
    action.end();
    ServiceLog::write("Quorin Pro: grade from the app for " + id + " (" + std::to_string(text->size()) +
                      " bytes) stored in the effect: " + (stored ? "1" : "0"));
}
