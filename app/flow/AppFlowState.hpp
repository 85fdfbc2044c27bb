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
#include <memory>
#include <set>
#include <vector>

#include "app/controls/SharedUI.hpp"
#include "app/controls/StackView.hpp"
#include "app/flow/FlowCanvasView.hpp"
#include "app/flow/FlowDropDocument.hpp"
#include "app/flow/FlowEditState.hpp"
#include "app/flow/FlowEditor.hpp"
#include "platform/ui/Kept.hpp"

namespace app_state {

using platform::ui::Kept;

// The selection, the time of the last grade edit and the undo lists (FlowEditState), and the
// editor that works on them.
struct FlowSelection : FlowEditState {
    // Start positions of dragged flow cards.
    std::map<int, QPointF> flowDragOrigins;

protected:
    // Made on first use, over the controller's project and this state; the host (the controller's
    // side of the editor) outlives it.
    std::unique_ptr<FlowEditor::Host> m_flowHost;
    std::unique_ptr<FlowEditor> m_flowEditor;
};

struct FlowPanel {
    Kept<FlowCanvasView> flowCanvas{new FlowCanvasView};
    QPointer<FlowDropDocument> flowDocument;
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
