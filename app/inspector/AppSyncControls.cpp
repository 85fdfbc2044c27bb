// The control sync hub: after anything that can change what the inspector shows, the selected
// clip's and flow's state goes into every control at once.

#include <QCheckBox>
#include <QComboBox>

#include "app/flow/FlowTools.hpp"
#include "app/inspector/CstControls.hpp"
#include "app/inspector/ToolMarks.hpp"
#include "app/library/ClipCard.hpp"
#include "app/library/GradeMark.hpp"
#include "app/shell/App.hpp"

namespace {

// findText gives -1 when the pop-up has no item with this title, and setCurrentIndex(-1) clears
// the selection. A value the pop-up does not list therefore shows as blank instead of leaving the
// previous clip's choice standing.
void selectTitle(QComboBox* popup, const char* title)
{
    const int index = popup->findText(QString::fromUtf8(title));
    popup->setCurrentIndex(index);
}

} // namespace

// The table is built on the first call and shared from then on. syncControls runs its entries from
// front to back, so a panel added here takes part in the hub without a change there.
const std::vector<AppDelegate::ControlSync>& AppDelegate::controlSyncs()
{
    static const std::vector<ControlSync> syncs{
        {"syncBasic", &AppDelegate::syncBasic},           {"syncLUT", &AppDelegate::syncLUT},
        {"syncSharpen", &AppDelegate::syncSharpen},       {"syncMonitors", &AppDelegate::syncMonitors},
        {"syncCurve", &AppDelegate::syncCurve},           {"syncHueCurve", &AppDelegate::syncHueCurve},
        {"syncWheels", &AppDelegate::syncWheels},         {"syncAdvancedBalance", &AppDelegate::syncAdvancedBalance},
        {"syncMaskWindow", &AppDelegate::syncMaskWindow}, {"syncToolMarks", &AppDelegate::syncToolMarks},
    };
    return syncs;
}

// Gives the transform the pop-ups should show, or none when there is no clip, the selected flow is
// not valid, or the flow holds neither an input nor an output tool.
std::optional<ColorSpaceTransform> AppDelegate::selectedCST()
{
    if (project.clips.empty() || !flowEditor().validFlow(selectedFlow))
        return std::nullopt;
    // The flow is held in a local, so the iterator found below stays usable until the return.
    const Flow flow = flows()[std::size_t(selectedFlow)];
    // The first match wins: in a flow with both tools, the one that comes earlier is the one
    // handed to the legacy conversion.
    const auto tool = std::find_if(flow.tools.begin(), flow.tools.end(),
                                   [](const std::string& name) { return name == Flow::input || name == Flow::output; });
    if (tool == flow.tools.end())
        return std::nullopt;
    // Settings stored with the flow win; only without them is the transform derived from the
    // tool's name and the current clip's grade.
    if (flow.settings.cst)
        return flow.settings.cst;
    return ColorSpaceTransform::legacy(*tool, project.clips[flowEditor().currentClip()].grade);
}

void AppDelegate::syncControls()
{
    // With no clips this returns before the table runs, so neither the pop-ups nor the listed
    // syncs are touched.
    if (project.clips.empty())
        return;
    const std::size_t index = flowEditor().currentClip();
    const ClipRecord& clip = project.clips[index];
    // The strip may have no card for this index, and the rest of the sync must still run.
    if (ClipCard* card = clipStrip->card(int(index)))
        card->setGraded(hasGrade(clip.grade));
    workingSummary->setText(
        QString::fromUtf8(json::storedName(clip.grade.workingSpace.value_or(WorkingSpace::rec709))));
    nameLabel->setText(QString::fromStdString(clip.name));

    // Without a transform the block is skipped, and these controls keep what they last showed.
    if (const std::optional<ColorSpaceTransform> t = selectedCST()) {
        selectTitle(gamut, gamut::name(t->inputGamut));
        selectTitle(gamma, transfer::name(t->inputTransfer));
        selectTitle(outputGamut, gamut::name(t->outputGamut));
        selectTitle(outputTransfer, transfer::name(t->outputTransfer));
        selectTitle(highlightMapping, json::storedName(t->toneMapping));
        // Which controls are enabled or hidden follows from the same transform as the titles, so
        // the two cannot disagree.
        const inspector::CstControlState state = inspector::cstControlState(*t);
        highlightMapping->setEnabled(state.toneMappingEnabled);
        forwardOOTF->setChecked(state.ootfOn);
        forwardOOTF->setEnabled(state.ootfEnabled);
        selectTitle(gamutMapping, json::storedName(t->gamutMapping.value_or(GamutMapping::none)));
        gamutMapping->setEnabled(state.gamutMappingEnabled);
        // A QPointer turns null when its widget is destroyed, so views that are gone are skipped.
        for (const QPointer<QWidget>& view : advancedViews)
            if (view)
                view->setHidden(state.advancedHidden);
    }

    for (const ControlSync& sync : controlSyncs())
        (this->*sync.sync)();
}

// Passes a null flow when the selection is out of range, which leaves the marks to be worked out
// for no flow.
void AppDelegate::syncToolMarks()
{
    // The pointer passed below aims into this list, so the list has to live until that call
    // returns.
    const std::vector<Flow> list = flows();
    const bool valid = selectedFlow >= 0 && selectedFlow < int(list.size());
    toolMarks->setEdited(inspector::toolMarks(valid ? &list[std::size_t(selectedFlow)] : nullptr));
}

// Tied to the tab's position: moving the tabs means changing the 3. Before the tabs exist the
// answer is false.
bool AppDelegate::qualifierShown() const { return gradingTabs && gradingTabs->currentIndex() == 3; }

bool AppDelegate::advancedBalanceShown() const
{
    return gradingTabs && gradingTabs->currentIndex() == advancedBalancePage;
}
