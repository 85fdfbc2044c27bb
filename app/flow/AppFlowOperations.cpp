// The controller's flow selection and flow operations, handed to the editing core.

#include <QApplication>

#include "app/flow/BypassAllIcon.hpp"
#include "app/flow/FlowTools.hpp"
#include "app/shell/App.hpp"
#include "platform/defaults/Defaults.hpp"
#include "platform/ui/Colors.hpp"
#include "platform/ui/Symbols.hpp"

namespace {

// Key of the stored setting; autoArrangeFlows() and setAutoArrangeFlows() must both use it.
constexpr const char* kAutoArrangeKey = "AutoArrangeFlows";
constexpr double kArrangeSymbolPoints = 13;

} // namespace

std::vector<Flow> AppDelegate::flows() { return flowEditor().flows(); }

std::set<int> AppDelegate::selectedFlows() { return flowEditor().selectedFlows(); }

Grade AppDelegate::selectedSettings() { return flowEditor().selectedSettings(); }

// Qt's clicked signal carries no modifiers, so the keys held at the time of the call are read
// here. dragFlowCard() also calls this, so Ctrl or Shift held at the start of a drag counts as it
// does for a click.
void AppDelegate::selectFlow(int tag)
{
    const Qt::KeyboardModifiers held = QApplication::keyboardModifiers();
    flowEditor().selectFlow(tag,
                            FlowEditor::Modifiers{bool(held & Qt::ControlModifier), bool(held & Qt::ShiftModifier)});
}

void AppDelegate::newFlow() { flowEditor().newFlow(); }

// The index is the place the new flow should take: the card menu passes the card's own index for
// before and that index plus one for after.
void AppDelegate::createFlow(int index) { flowEditor().createFlow(index); }

// The result travels back to the drop handlers of the cards and the flow document, which return it
// as their own answer.
bool AppDelegate::addLibraryItem(const std::string& item, int index)
{
    return flowEditor().addLibraryItem(item, index);
}

bool AppDelegate::autoArrangeFlows() const
{
    // A setting that was never stored counts as on.
    return platform::Defaults::standard().boolValue(kAutoArrangeKey).value_or(true);
}

// Only stores the value; the button keeps its old look until updateArrangeFlowsButton() runs.
void AppDelegate::setAutoArrangeFlows(bool on) { platform::Defaults::standard().set(kAutoArrangeKey, on); }

void AppDelegate::toggleAllFlows() { flowEditor().toggleAllFlows(); }

void AppDelegate::toggleAutoArrangeFlows()
{
    flowEditor().toggleAutoArrangeFlows();
    // Must follow the editor's toggle, because the button's look is read back from the stored
    // setting.
    updateArrangeFlowsButton();
}

void AppDelegate::updateBypassAllButton()
{
    const std::vector<Flow> list = flows();
    // all_of is true for an empty list, so that case is ruled out first. Three flows with two
    // bypassed still offer to disable all; only when the third is bypassed too does the button
    // offer to enable them.
    const bool allOff =
        !list.empty() && std::all_of(list.begin(), list.end(), [](const Flow& f) { return f.bypassed == true; });
    const QString tip = allOff ? "Enable All Flows" : "Disable All Flows";
    const QColor tint = allOff ? platform::ui::accentColor() : platform::ui::secondaryLabelColor();
    bypassAllButton->setIcon(QIcon(bypassAllIcon(tint)));
    bypassAllButton->setToolTip(tip);
    bypassAllButton->setAccessibleName(tip);
    bypassAllButton->setProperty("tint", tint);
}

void AppDelegate::updateArrangeFlowsButton()
{
    const bool on = autoArrangeFlows();
    const QColor tint = on ? platform::ui::accentColor() : platform::ui::secondaryLabelColor();
    arrangeFlowsButton->setIcon(QIcon(platform::ui::symbolPixmap("align.horizontal.left", kArrangeSymbolPoints, tint)));
    arrangeFlowsButton->setToolTip(
        on ? "Auto-Arrange Flows is on: deleting a flow closes up the row. Click to turn off."
           : "Auto-Arrange Flows is off: cards stay where you put them. Click to turn on (lines them up now).");
    arrangeFlowsButton->setAccessibleName("Auto-Arrange Flows");
    // The accessible name is the same in both states, so the description carries the state: 1 for
    // on, 0 for off.
    arrangeFlowsButton->setAccessibleDescription(on ? "1" : "0");
    arrangeFlowsButton->setProperty("tint", tint);
}
