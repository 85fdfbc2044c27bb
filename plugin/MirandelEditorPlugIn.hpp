#pragma once
// The per-clip effect: its grade comes from the application as JSON text in a hidden parameter;
// the user links the instance and opens the application with its button.

#include <mutex>
#include <optional>
#include <string>

#include "platform/fxplug/FxTileableEffect.hpp"
#include "plugin/MirandelPlugIn.hpp"

class MirandelEditorPlugIn : public MirandelPlugIn, public platform::fxplug::FxCustomParameterViewHost_v2 {
public:
    explicit MirandelEditorPlugIn(platform::fxplug::PROAPIAccessing* apiManager);
    // Leaves the registry of linked effects.
    ~MirandelEditorPlugIn() override;

    bool addParametersWithError(platform::fxplug::FxError* error) override;
    void pluginInstanceAddedToDocument() override;
    platform::fxplug::FxCustomParameterViewHost_v2* customParameterViewHost() override { return this; }
    QWidget* createViewForParameterID(uint32_t parameterID) override;

    // "Clip" or "Timeline": the header view's kind.
    virtual std::string effectKind() const { return "Clip"; }
    // Sets the hidden parameters' flags once more.
    virtual void hideGradeParameters();
    // The application wrote a new text for an instance; `object` is the notification's object.
    virtual void appSentGrade(const std::optional<std::string>& object);
    // Remembers the id and registers the effect under it.
    void observeInstance(const std::string& instance);
    std::string instance() const;

protected:
    void openMirandelEditor() override;
    MirandelEditorPlugIn* linkedEffect() override { return this; }

private:
    mutable std::mutex m_instanceMutex;
    std::string m_instance;
};
