// Adding flows and putting tools on them: new flows, attaching a tool, library payloads.

#include <algorithm>

#include "app/flow/FlowEditor.hpp"
#include "app/flow/FlowLayout.hpp"
#include "app/flow/FlowTools.hpp"

namespace {

// Payloads starting with this carry a file path as the rest of the string; other payloads are
// names handled further down in addLibraryItem.
constexpr const char* kLutPrefix = "lut-file:";

// The starting setting of a tool, given when the flow has none for it.
void giveStartingSettings(const std::string& tool, Grade& s)
{
    // Input and output share the single cst field, so a transform already stored there is kept,
    // whichever of the two tools is being added. The other branches likewise fill only an unset
    // value and never overwrite settings the flow has.
    if (tool == Flow::input && !s.cst)
        s.cst = ColorSpaceTransform::input;
    else if (tool == Flow::output && !s.cst)
        s.cst = ColorSpaceTransform::output;
    else if (tool == Flow::sharpen && !s.sharpen)
        s.sharpen = SharpenSettings();
    else if (tool == Flow::midGray && !s.midGray)
        s.midGray = MidGraySettings();
    else if (tool == Flow::skinFalseColor && !s.skinFalseColor)
        s.skinFalseColor = SkinFalseColorSettings();
    else if (tool == Flow::falseColor && !s.falseColor)
        s.falseColor = FalseColorSettings();
    else if (tool == Flow::noiseReduction && !s.noise)
        s.noise = NoiseSettings();
    else if (tool == Flow::qualifier && !s.qualifier)
        s.qualifier = QualifierSettings();
}

std::string stageName(CorrectionStage stage) { return correction_stage::name(stage); }

} // namespace

bool FlowEditor::inGroup() const
{
    // The emptiness test must come first: currentClip() returns 0 even when there are no clips,
    // and indexing would then run past the end.
    return !m_project.clips.empty() && m_project.groupIndex(m_project.clips[currentClip()].group).has_value();
}

void FlowEditor::newFlow()
{
    // With a valid selection the new flow goes right after it: selected flow 2 gives index 3, and
    // createFlow also decides the group part.
    if (validFlow(m_state.selectedFlow)) {
        createFlow(m_state.selectedFlow + 1);
        return;
    }
    // Without a selection the flow goes in front of the first one holding the output transform, so
    // that transform stays after it. When none holds it, find_if returns the end and the flow is
    // appended; an empty list gives index 0.
    const std::vector<Flow> list = flows();
    const auto output = std::find_if(list.begin(), list.end(), [](const Flow& f) { return f.holds(Flow::output); });
    const int index = static_cast<int>(output - list.begin());
    m_state.selectedFlow = index;
    const double y = m_host.flowRowY();
    editGraph([&](Grade& grade) { flow_layout::insertFlow(Flow(), index, grade, y); });
    m_host.scrollCardIntoView(index);
}

void FlowEditor::createFlow(int index)
{
    const std::vector<Flow> list = flows();
    // The upper bound is the size itself, not the last index, because inserting at the size
    // appends.
    const int i = std::clamp(index, 0, static_cast<int>(list.size()));
    Flow flow;
    // The new flow joins the post part when its left neighbour is in it, or the pre part when its
    // right neighbour is. In a list of pre, ungrouped, post, index 0 gives pre, index 3 gives
    // post, and indexes 1 and 2 leave the part unset.
    if (inGroup()) {
        if (i > 0 && list[static_cast<size_t>(i - 1)].group == GroupPart::post)
            flow.group = GroupPart::post;
        else if (i < static_cast<int>(list.size()) && list[static_cast<size_t>(i)].group == GroupPart::pre)
            flow.group = GroupPart::pre;
    }
    m_state.selectedFlow = i;
    const double y = m_host.flowRowY();
    editGraph([&](Grade& grade) { flow_layout::insertFlow(flow, i, grade, y); });
    m_host.scrollCardIntoView(i);
}

bool FlowEditor::attach(const std::string& tool, int index)
{
    // Both checks run before the selection is touched, so a rejected tool leaves the editor as it
    // was.
    if (!flow_tools::isFlowTool(tool) || !validFlow(index))
        return false;
    m_state.selectedFlow = index;
    const bool grouped = inGroup();
    // A flow holds a tool once: attaching it again makes no edit, but still selects the flow and
    // shows the tool's controls below.
    if (!flows()[static_cast<size_t>(index)].holds(tool)) {
        editGraph([&](Grade& grade) {
            Flow& flow = (*grade.flows)[static_cast<size_t>(index)];
            flow.tools.push_back(tool);
            // In a group, an input transform puts the flow in the pre part and an output transform
            // in the post part; a part already set is kept.
            if (grouped && !flow.group) {
                if (tool == Flow::input)
                    flow.group = GroupPart::pre;
                else if (tool == Flow::output)
                    flow.group = GroupPart::post;
            }
            if (!grade.workingSpace)
                grade.workingSpace = WorkingSpace::davinci;
            giveStartingSettings(tool, flow.settings);
        });
    }
    const bool transform = tool == Flow::input || tool == Flow::output;
    // If the selected index does not hold the transform after the edit, the selection moves to the
    // last flow that does. The search uses a fresh copy of the flows, and the selection stays put
    // when none matches.
    if (grouped && transform &&
        !(validFlow(m_state.selectedFlow) && flows()[static_cast<size_t>(m_state.selectedFlow)].holds(tool))) {
        const std::vector<Flow> list = flows();
        for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i)
            if (list[static_cast<size_t>(i)].holds(tool)) {
                m_state.selectedFlow = i;
                break;
            }
    }
    showTool(tool);
    m_host.refreshFlow(true);
    m_host.syncControls();
    return true;
}

bool FlowEditor::addLibraryItem(const std::string& item, int index)
{
    if (item.rfind(kLutPrefix, 0) == 0) {
        const std::string file = item.substr(std::char_traits<char>::length(kLutPrefix));
        // The file is tried before any state changes, so a LUT that fails to load leaves the
        // selection, the hover preview and the grade alone.
        if (!validFlow(index) || !m_host.lutLoads(file))
            return false;
        const std::string name = m_host.lutName(file).value_or(file);
        m_host.endHoverPreview();
        m_state.selectedFlow = index;
        editTool(Flow::lut, [&](Grade& settings) {
            // Replacing a LUT keeps the intensity already set, for example 0.4; the first LUT of a
            // flow starts at 1.0.
            const double intensity = settings.lut ? settings.lut->intensity : 1.0;
            settings.lut = CustomLUT{file, name, intensity, std::nullopt};
        });
        m_host.refreshFlow(true);
        m_host.syncControls();
        m_host.showInspectorTab(1);
        return true;
    }
    std::string tool = item;
    // The "cst" item stands for either transform. A flow that holds one gets the first of its own,
    // so attach only shows it; otherwise it becomes input, or output when another flow already has
    // the input. With the input on flow 0, dropping on flow 1 gives output.
    if (item == "cst") {
        const std::vector<Flow> list = flows();
        std::optional<std::string> held;
        if (validFlow(index))
            for (const std::string& t : list[static_cast<size_t>(index)].tools)
                if (t == Flow::input || t == Flow::output) {
                    held = t;
                    break;
                }
        if (held) {
            tool = *held;
        } else {
            bool inputElsewhere = false;
            for (size_t i = 0; i < list.size(); ++i)
                inputElsewhere = inputElsewhere || (static_cast<int>(i) != index && list[i].holds(Flow::input));
            tool = inputElsewhere ? Flow::output : Flow::input;
        }
    } else if (item == "log-wheels") {
        tool = stageName(CorrectionStage::wheels);
    } else if (item == "basic") {
        // Each stage is attached by its own call. An invalid index already fails on the first,
        // before anything is added.
        for (CorrectionStage stage : {CorrectionStage::exposure, CorrectionStage::balance, CorrectionStage::contrast})
            if (!attach(stageName(stage), index))
                return false;
        m_host.showInspectorTab(1);
        return true;
    }
    if (!attach(tool, index))
        return false;
    // "log-wheels" and the plain wheels id attach the same tool and differ only in the mode set
    // here, which is why the original item is compared rather than the tool.
    if (tool == stageName(CorrectionStage::wheels))
        m_host.setLogMode(item == "log-wheels");
    if (flow_tools::isSettingsTabTool(tool))
        m_host.showInspectorTab(1);
    return true;
}
