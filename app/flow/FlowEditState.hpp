#pragma once
// The state the flow editor works on besides the project: the flow selection, the time of the last
// grade edit and the two undo lists. The controller holds it; the editor is handed a reference.

#include <set>
#include <vector>

#include "app/flow/UndoStep.hpp"

struct FlowEditState {
    // The selected flow's index; -1, or any index out of range, means none.
    int selectedFlow = -1;
    // Further chosen flows (Ctrl- and Shift-click); may hold stale indices.
    std::set<int> extraSelectedFlows;
    // Clock time of the last grade edit, for joining undo steps.
    double lastUndoMark = 0;
    // Oldest first; the last one is undone next.
    std::vector<UndoStep> undoHistory;
    std::vector<UndoStep> redoHistory;
};
