#pragma once
// The controller's state that the flow graph owns: the flow selection, the flow panel's buttons and
// the inspector's frame (tabs, title, history), and the time of the last grade edit.

#include <QLabel>
#include <QLineEdit>
#include <QPointF>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <map>
#include <set>
#include <vector>

#include "app/controls/SharedUI.hpp"
#include "app/controls/StackView.hpp"
#include "platform/ui/Kept.hpp"

namespace app_state {

using platform::ui::Kept;

struct FlowSelection {
    // The selected flow's index; -1, or any index out of range, means none.
    int selectedFlow = -1;
    std::set<int> extraSelectedFlows;
    // Start positions of dragged flow cards.
    std::map<int, QPointF> flowDragOrigins;
    // Monotonic time of the last grade edit, for merging undo steps.
    double lastUndoMark = 0;
};

struct FlowPanel {
    Kept<QPushButton> flowGroupLabel{new QPushButton};
    Kept<QPushButton> bypassAllButton{new QPushButton};
    Kept<QPushButton> arrangeFlowsButton{new QPushButton};
};

// The inspector's frame: its three tabs, the selected flow's name, buttons and history.
struct InspectorFrame {
    QPointer<QWidget> library;
    Kept<QPushButton> resetFlowButton{new QPushButton};
    Kept<QPushButton> enableFlowButton{new QPushButton};
    Kept<QPushButton> deleteFlowButton{new QPushButton};
    Kept<QPushButton> libraryTab{new QPushButton("Library")};
    Kept<QPushButton> settingsTab{new QPushButton("Settings")};
    Kept<QPushButton> logTab{new QPushButton("Log")};
    QPointer<QWidget> settingsPanel;
    QPointer<QWidget> logPanel;
    // The shown tab: 0 library, 1 settings, 2 log.
    int inspectorTab = 0;
    QPointer<StackView> nodeSettings;
    Kept<QLineEdit> flowLabel{new QLineEdit};
    Kept<QLabel> inspectorTitle{label("Inspector", 14, accent())};
    Kept<QLabel> history{wrappingLabel("", 11)};
    QPointer<StackView> inputControls;
    QPointer<StackView> outputControls;
};

} // namespace app_state
