// The funnel every change of a clip's grade passes: undo step, group sync, dirty flag, refresh.

#include "app/flow/FlowEditor.hpp"

#include <charconv>
#include <chrono>

#include "app/controls/ToolTitle.hpp"
#include "app/flow/FlowTools.hpp"

namespace {

// Clock readings a nanosecond past the window still count as inside it.
constexpr double clockSlack = 1e-9;

// A steady clock never runs backwards or jumps when the system time is changed, so the time
// between two edits stays meaningful.
double monotonicSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The shortest text that reads back as the same number, with a digit after the point.
std::string shortest(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    // Turns 12 into "12.0" and leaves 0.5 alone. The e and n also exempt exponents, "inf" and
    // "nan", which must not get a suffix.
    if (text.find_first_of(".en") == std::string::npos)
        text += ".0";
    return text;
}

void appendHistory(Flow& flow, const std::string& line, bool skipRepeat)
{
    std::vector<std::string> lines = flow.history.value_or(std::vector<std::string>{});
    if (skipRepeat && !lines.empty() && lines.back() == line)
        return;
    lines.push_back(line);
    // Drops the oldest lines, so the newest 80 remain.
    if (lines.size() > FlowEditor::historyCap)
        lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(FlowEditor::historyCap));
    flow.history = std::move(lines);
}

} // namespace

FlowEditor::FlowEditor(Project& project, FlowEditState& state, Host& host, Clock clock)
    : m_project(project), m_state(state), m_host(host), m_clock(clock ? std::move(clock) : Clock(monotonicSeconds))
{
}

void FlowEditor::editGraph(const Body& body)
{
    if (m_project.clips.empty())
        return;
    const size_t index = currentClip();
    const Grade before = m_project.clips[index].grade;
    body(m_project.clips[index].grade);
    // A body that leaves the grade equal to its old value causes no undo step, no dirty flag and
    // no refresh.
    if (m_project.clips[index].grade == before)
        return;
    const double now = m_clock();
    const Uuid clip = m_project.clips[index].id;
    // The window slides with each edit: changes at 0, 0.3 and 0.6 seconds share one step, which
    // holds the grade from before the first. Another clip starts its own step, and the empty check
    // must come before back() is read.
    const bool ownStep = now - m_state.lastUndoMark > joinWindow + clockSlack || m_state.undoHistory.empty() ||
        m_state.undoHistory.back().clip() != clip;
    if (ownStep)
        push(UndoStep::grade(clip, before));
    m_project.syncGroup(index);
    m_state.lastUndoMark = now;
    m_state.redoHistory.clear();
    m_host.markDirty();
    // Cards are rebuilt only when something in their shape changed; otherwise the host is asked
    // for a lighter refresh.
    const bool rebuild = shape(before) != shape(m_project.clips[index].grade);
    m_host.refreshFlow(rebuild);
    m_host.syncControls();
    m_host.requestRender();
}

void FlowEditor::editTool(const std::string& tool, const Body& body)
{
    if (!validFlow(m_state.selectedFlow))
        newFlow();
    // Read after newFlow, which may have changed the selection. The check inside the body covers
    // the case that there is still no such flow.
    const int index = m_state.selectedFlow;
    editGraph([&](Grade& grade) {
        if (!grade.flows || index < 0 || index >= static_cast<int>(grade.flows->size()))
            return;
        Flow flow = (*grade.flows)[static_cast<size_t>(index)];
        // The tool is added even if the body then changes no setting, which alone makes the grade
        // differ and records an undo step. The history line depends on the settings only, and a
        // run of edits with one tool adds it once.
        if (!flow_tools::holdsTool(flow.tools, tool))
            flow.tools.push_back(tool);
        const Grade settings = flow.settings;
        body(flow.settings);
        if (!(flow.settings == settings))
            appendHistory(flow, toolTitle(tool) + historySuffix, true);
        (*grade.flows)[static_cast<size_t>(index)] = std::move(flow);
    });
}

void FlowEditor::edit(const Body& body)
{
    const int segment = m_host.toolSegment();
    const auto& stages = flow_tools::barStages();
    // A negative segment, meaning none selected, falls back to the first stage; anything above 2
    // uses the third.
    const size_t at = static_cast<size_t>(std::min(std::max(segment, 0), 2));
    editTool(correction_stage::name(stages[at]), body);
}

// A flow "A" with tools x and y, not bypassed, in the pre group at 12 and 40.5 gives
// "A|x,y|false|pre|[12.0, 40.5]". Settings and history are left out, so adjusting a value does not
// rebuild the cards.
std::vector<std::string> FlowEditor::shape(const Grade& grade)
{
    std::vector<std::string> shapes;
    for (const Flow& flow : grade.flows.value_or(std::vector<Flow>{})) {
        std::string text = flow.name + "|";
        for (size_t i = 0; i < flow.tools.size(); ++i)
            text += (i ? "," : "") + flow.tools[i];
        text += flow.isBypassed() ? "|true|" : "|false|";
        if (flow.group)
            text += flow.group == GroupPart::pre ? "pre" : "post";
        text += "|[";
        if (flow.position)
            for (size_t i = 0; i < flow.position->size(); ++i)
                text += (i ? ", " : "") + shortest((*flow.position)[i]);
        text += "]";
        shapes.push_back(std::move(text));
    }
    return shapes;
}

void FlowEditor::push(UndoStep step)
{
    m_state.undoHistory.push_back(std::move(step));
    // The 201st step pushes out the oldest.
    if (m_state.undoHistory.size() > undoCap)
        m_state.undoHistory.erase(m_state.undoHistory.begin());
}

// Repeats are kept here, so two resets in a row leave two lines.
void FlowEditor::appendResetLine(Flow& flow) { appendHistory(flow, resetLine, false); }
