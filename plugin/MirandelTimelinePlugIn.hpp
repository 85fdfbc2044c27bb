#pragma once
// The timeline effect on an adjustment layer: keeps a whole linked timeline as JSON and grades each
// frame with the grade of the clip under the playhead.

#include "plugin/MirandelEditorPlugIn.hpp"

class MirandelTimelinePlugIn : public MirandelEditorPlugIn {
public:
    using MirandelEditorPlugIn::MirandelEditorPlugIn;

    bool addParametersWithError(platform::fxplug::FxError* error) override;
    std::string effectKind() const override { return "Timeline"; }
    void hideGradeParameters() override;
    void appSentGrade(const std::optional<std::string>& object) override;

protected:
    void openMirandelEditor() override;
};
