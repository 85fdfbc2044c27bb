// The flow panel: built once, then refreshed after every edit and selection change; the card
// drags that move columns, store their places or reorder the flows.

#include <QCursor>
#include <QHBoxLayout>
#include <QMenu>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/flow/BypassAllIcon.hpp"
#include "app/flow/FlowCard.hpp"
#include "app/flow/FlowColumn.hpp"
#include "app/flow/FlowLayout.hpp"
#include "app/flow/FlowMime.hpp"
#include "app/flow/FlowPanelText.hpp"
#include "app/flow/FlowPin.hpp"
#include "app/library/StillStore.hpp"
#include "app/shell/App.hpp"
#include "platform/ui/Colors.hpp"
#include "platform/ui/Fonts.hpp"
#include "platform/ui/Symbols.hpp"

namespace {

constexpr int kHeaderHeight = 22;
constexpr double kHeaderSpacing = 8;

// Strips a button down to its icon. Without a focus policy, a click on it leaves the keyboard
// focus where it was.
QPushButton* imageButton(QPushButton* button)
{
    button->setFlat(true);
    button->setText("");
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// A menu item whose action runs only while the controller lives.
void addItem(QMenu* menu, const QString& title, QKeySequence key, std::function<void()> action)
{
    // The check that the controller still lives is not made here: callers must pass an action that
    // tests its own QPointer first.
    QAction* item = menu->addAction(title, std::move(action));
    item->setShortcut(key);
}

} // namespace

// Builds the panel's widgets and connects them, but makes no cards; those come with
// refreshFlow(true). The document gets its callbacks before the canvas receives it, and the
// returned widget is left for the caller to place.
QWidget* AppDelegate::makeFlowArea()
{
    // The document's callbacks and the menu actions hold this QPointer instead of the bare
    // controller, so a call after the controller is gone does nothing.
    QPointer<AppDelegate> weak(this);
    const auto contextMenu = [weak](QWidget* owner) {
        owner->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(owner, &QWidget::customContextMenuRequested, owner, [weak, owner](const QPoint& at) {
            QMenu menu;
            addItem(&menu, "New Flow", QKeySequence("Ctrl+F"), [weak] {
                if (weak)
                    weak->newFlow();
            });
            // The signal reports a point in the owner's own coordinates, while exec needs screen
            // coordinates. It blocks until the menu closes, which is why the menu can live on the
            // stack.
            menu.exec(owner->mapToGlobal(at));
        });
    };

    flowCanvas->setAutoFillBackground(true);
    QPalette palette = flowCanvas->palette();
    // Black at 102 of 255, which is 40 percent opacity.
    palette.setColor(QPalette::Window, QColor(0, 0, 0, 102));
    // The viewport covers the canvas's own background, so it needs the palette and the fill as
    // well.
    flowCanvas->viewport()->setPalette(palette);
    flowCanvas->viewport()->setAutoFillBackground(true);

    flowDocument = new FlowDropDocument;
    flowDocument->backgroundClick = [weak] {
        // A click on the empty background drops the extra selection but keeps the primary flow
        // selected. With no extras there is nothing to redraw.
        if (weak && !weak->extraSelectedFlows.empty()) {
            weak->extraSelectedFlows.clear();
            weak->refreshFlow(false);
        }
    };
    flowDocument->marquee = [weak](std::optional<QRectF> band) {
        // A call without a band changes nothing, so the selection from the last band stays.
        if (!weak || !band)
            return;
        std::vector<int> hits;
        // Touching is enough: a card that lies only partly inside the band is selected. The test
        // uses the card's frame, not the whole column with its label.
        for (FlowColumn* column : weak->flowDocument->columns())
            if (column->cardFrame().intersects(*band))
                hits.push_back(column->index());
        // An empty list is passed on too, so the editor also hears of a band that touches no card.
        weak->flowEditor().marquee(std::move(hits));
    };
    flowDocument->receiveTool = [weak](const QString& payload) {
        if (!weak)
            return false;
        // A tool dropped on the background gets a flow of its own. This order relies on newFlow()
        // leaving the new flow in selectedFlow, which the next line uses as the target.
        weak->newFlow();
        return weak->addLibraryItem(payload.toStdString(), weak->selectedFlow);
    };
    flowDocument->receiveStill = [weak](const Uuid& id) {
        if (!weak)
            return false;
        const std::vector<Still>& stills = StillStore::shared().stills();
        const auto found = std::find_if(stills.begin(), stills.end(), [&](const Still& s) { return s.id == id; });
        // The drag carries only an id, so a still that is no longer in the store makes the drop
        // answer false.
        if (found == stills.end())
            return false;
        weak->applyStill(*found);
        return true;
    };
    flowCanvas->setDocument(flowDocument);
    contextMenu(flowDocument);

    bypassAllButton->setIcon(QIcon(bypassAllIcon(platform::ui::secondaryLabelColor())));
    imageButton(bypassAllButton);
    QObject::connect(bypassAllButton.get(), &QPushButton::clicked, this, [this] { toggleAllFlows(); });
    // Replaces the plain icon set above with the one that fits the current flows, and adds the
    // tooltip and accessible name.
    updateBypassAllButton();
    imageButton(arrangeFlowsButton);
    QObject::connect(arrangeFlowsButton.get(), &QPushButton::clicked, this, [this] { toggleAutoArrangeFlows(); });
    updateArrangeFlowsButton();

    QLabel* title = label("Flow Panel", 12, platform::ui::calibratedWhite(0.86));
    StackView* header = stack({title}, false, kHeaderSpacing);
    header->addFlexibleSpace();
    header->addView(arrangeFlowsButton);
    header->addView(bypassAllButton);
    header->setFixedHeight(kHeaderHeight);

    auto* addFlow = new QPushButton(" Add Flow");
    addFlow->setFlat(true);
    addFlow->setIcon(QIcon(platform::ui::symbolPixmap("plus.diamond.fill", 14, platform::ui::calibratedWhite(0.85))));
    addFlow->setFont(platform::ui::systemFont(12));
    addFlow->setToolTip("Add a flow (Ctrl+F)");
    addFlow->setAccessibleName("Add Flow");
    QObject::connect(addFlow, &QPushButton::clicked, this, [this] { newFlow(); });

    auto* outer = new QWidget;
    auto* column = new QVBoxLayout(outer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(kHeaderSpacing));
    column->addWidget(header);
    // The stretch of 1 gives the canvas all the height the fixed header leaves.
    column->addWidget(flowCanvas, 1);
    // The same menu is attached to the outer widget, so it also opens from places the document
    // does not cover, such as the header.
    contextMenu(outer);

    // Pinned to a corner of the canvas instead of being added to the column layout, so it takes no
    // height from the canvas.
    FlowPin::pin(addFlow, flowCanvas, Qt::TopLeftCorner, QPoint(12, 10));
    flowGroupLabel->setFlat(true);
    flowGroupLabel->setAccessibleName("Clip Group");
    flowGroupLabel->setToolTip("The clip group whose flows this clip shares");
    // Stays hidden until refreshFlow() finds that the current clip belongs to a group.
    flowGroupLabel->hide();
    connect(flowGroupLabel.get(), &QPushButton::clicked, this, [weak] {
        if (weak)
            weak->showGroups();
    });
    FlowPin::pin(flowGroupLabel, flowCanvas, Qt::BottomLeftCorner, QPoint(12, 8));
    return outer;
}

// Brings the panel in line with the current clip's flows. With rebuildCards false only the cards'
// chosen state is updated, so a change to the number, order, name, tools or bypass state of flows
// needs true. The inspector's frame is refreshed either way.
void AppDelegate::refreshFlow(bool rebuildCards)
{
    // The clip list is indexed below, so an empty project has to leave here.
    if (!flowDocument || project.clips.empty())
        return;
    const std::vector<Flow> list = flows();
    const int count = static_cast<int>(list.size());
    const ClipRecord& clip = project.clips[flowEditor().currentClip()];
    const std::optional<size_t> group = project.groupIndex(clip.group);
    if (!group) {
        flowGroupLabel->hide();
    } else {
        // project.groups is optional; it is dereferenced only after groupIndex() has found an
        // entry in it.
        const ClipGroup& g = (*project.groups)[*group];
        const QString name = QString::fromStdString(g.name);
        flowGroupLabel->setIcon(QIcon(platform::ui::symbolPixmap("film", 12, AppDelegate::color(g))));
        flowGroupLabel->setText(" " + name);
        flowGroupLabel->setToolTip("This clip is in " + name + ": the flows with its colour are shared by the group");
        flowGroupLabel->show();
    }
    // The flow list may have shrunk since the selection was made. With 3 flows, extras 1 and 4
    // become just 1.
    std::erase_if(extraSelectedFlows, [count](int i) { return i < 0 || i >= count; });
    updateBypassAllButton();
    // A primary selection out of range falls back to the first flow, or to -1 when there are none.
    if (selectedFlow < 0 || selectedFlow >= count)
        selectedFlow = count > 0 ? 0 : -1;
    // Taken only after both repairs above, so that no card is marked from a stale index.
    const std::set<int> chosen = selectedFlows();

    if (rebuildCards) {
        flowDocument->removeColumns();
        QPointer<AppDelegate> weak(this);
        for (int i = 0; i < count; ++i) {
            const Flow& flow = list[static_cast<size_t>(i)];
            // Each card and its callbacks capture the index by value. That index is right only for
            // this flow list, so inserting, deleting or reordering flows must be followed by a
            // rebuild.
            auto* card = new FlowCard(QString("F%1").arg(i + 1), i);
            card->hasTools = !flow.tools.empty();
            card->inactive = flow.isBypassed();
            // The group's colour needs both a flow marked as part of a group and a clip whose
            // group was found.
            if (flow.group && group) {
                card->groupColor = AppDelegate::color((*project.groups)[*group]);
                card->groupPart = flow.group;
            }
            card->setChosen(chosen.count(i) > 0);
            card->dragged = [weak, i](QPointF offset, bool finished) {
                if (weak)
                    weak->dragFlowCard(i, offset, finished);
            };
            card->doubleClick = [weak, i] {
                // The index was fixed when the card was built, so it is checked against the
                // present flows before use.
                if (weak && weak->flowEditor().validFlow(i)) {
                    weak->selectedFlow = i;
                    weak->flowEditor().toggleNode(i);
                }
            };
            card->receive = [weak, i](const QString& payload) {
                return weak && weak->addLibraryItem(payload.toStdString(), i);
            };
            QObject::connect(card, &QPushButton::clicked, this, [this, i] { selectFlow(i); });
            card->setToolTip(QString::fromStdString(flow_panel::cardTooltip(i, flow)));
            card->setContextMenuPolicy(Qt::CustomContextMenu);
            // The card is both sender and context here, so Qt drops the connection when a rebuild
            // destroys it.
            QObject::connect(card, &QWidget::customContextMenuRequested, card, [weak, card, i](const QPoint& at) {
                if (!weak)
                    return;
                QMenu menu;
                weak->fillFlowCardMenu(menu, i);
                menu.exec(card->mapToGlobal(at));
            });
            auto* column = new FlowColumn(card, QString::fromStdString(flow.name), i);
            // Screen readers get the number and the label together: the second flow with the label
            // Sky reads as F2 Sky.
            card->setAccessibleName(flow.name.empty() ? card->text()
                                                      : card->text() + " " + QString::fromStdString(flow.name));
            flowDocument->addColumn(column);
        }
        // Runs after the loop because the links join neighbouring cards and need every column in
        // place.
        placeFlowColumns();
    } else {
        for (FlowColumn* column : flowDocument->columns())
            column->card()->setChosen(chosen.count(column->index()) > 0);
    }

    const bool hasFlow = selectedFlow >= 0 && selectedFlow < count;
    // Points into the local list, so it must not be kept beyond this call.
    const Flow* f = hasFlow ? &list[static_cast<size_t>(selectedFlow)] : nullptr;
    inspectorTitle->setText(QString::fromStdString(flow_panel::inspectorTitle(selectedFlow, hasFlow)));
    const int segment = gradingTabs ? gradingTabs->currentIndex() : -1;
    const bool settingsEnabled = flow_panel::settingsTabEnabled(f, segment);
    settingsTab->setEnabled(settingsEnabled);
    logTab->setEnabled(hasFlow);
    // The tabs' enabled state has to be set before this call, because showInspectorTab() picks the
    // text colours from it. The shown tab may change here if the current one can no longer be
    // used.
    showInspectorTab(flow_panel::keptInspectorTab(inspectorTab, settingsEnabled, hasFlow));
    for (QPushButton* button : {resetFlowButton.get(), enableFlowButton.get(), deleteFlowButton.get()})
        button->setEnabled(hasFlow);
    const bool off = f && f->isBypassed();
    const QString enableTip = off ? "Enable Flow" : "Disable Flow";
    enableFlowButton->setIcon(
        QIcon(platform::ui::symbolPixmap(off ? "diamond" : "diamond.fill", 13, platform::ui::labelColor())));
    enableFlowButton->setToolTip(enableTip);
    enableFlowButton->setAccessibleName(enableTip);
    flowLabel->setEnabled(hasFlow);
    // Without a flow the field is cleared, so the last flow's name does not linger in it.
    flowLabel->setText(f ? QString::fromStdString(f->name) : QString());
    history->setText(QString::fromStdString(flow_panel::historyText(f)));
    showSections();
}

void AppDelegate::fillFlowCardMenu(QMenu& menu, int flow)
{
    QPointer<AppDelegate> weak(this);
    // Wraps an action so that the controller is looked up when the item is chosen, not when the
    // menu is built. The action receives the controller as its argument and needs no capture of
    // it.
    const auto run = [weak](std::function<void(AppDelegate&)> action) {
        return [weak, action] {
            if (weak)
                action(*weak);
        };
    };
    const std::vector<Flow> list = flows();
    // An index outside the list is treated as an enabled flow, so the menu still gets a label
    // without reading past the end.
    const bool off = flow >= 0 && flow < static_cast<int>(list.size()) && list[static_cast<size_t>(flow)].isBypassed();
    addItem(&menu, "Flow Label…", {}, run([flow](AppDelegate& app) { app.flowEditor().editNodeLabel(flow); }));
    addItem(&menu, off ? "Enable Flow" : "Disable Flow", QKeySequence("Ctrl+D"),
            run([flow](AppDelegate& app) { app.flowEditor().toggleNode(flow); }));
    addItem(&menu, "Reset Flow Grade", {}, run([flow](AppDelegate& app) { app.flowEditor().resetNode(flow); }));
    const std::vector<QAction*> parts = groupPartItems(flow);
    if (!parts.empty())
        menu.addSeparator();
    for (QAction* item : parts) {
        // QMenu::addAction() does not take ownership of an existing action, so the menu is made
        // its parent and deletes it when it closes.
        item->setParent(&menu);
        menu.addAction(item);
    }
    menu.addSeparator();
    // For the card at index 2, before asks for place 2 and pushes the card back, while after asks
    // for place 3.
    addItem(&menu, "Create Flow Before", {}, run([flow](AppDelegate& app) { app.createFlow(flow); }));
    addItem(&menu, "Create Flow After", {}, run([flow](AppDelegate& app) { app.createFlow(flow + 1); }));
    addItem(&menu, "New Flow", QKeySequence("Ctrl+F"), run([](AppDelegate& app) { app.newFlow(); }));
    menu.addSeparator();
    addItem(&menu, "Delete Flow", QKeySequence("Ctrl+Backspace"),
            run([flow](AppDelegate& app) { app.flowEditor().deleteMenuNode(flow); }));
}

void AppDelegate::showInspectorTab(int tab)
{
    // Remembered even if the panels are not built yet, since refreshFlow() reads it to decide
    // which tab to keep.
    inspectorTab = tab;
    const QWidget* panels[] = {library, settingsPanel, logPanel};
    // The panels are QPointers that may still be null; the tab buttons below always exist and are
    // styled regardless.
    for (int k = 0; k < 3; ++k)
        if (panels[k])
            const_cast<QWidget*>(panels[k])->setVisible(k == tab);
    QPushButton* buttons[] = {libraryTab, settingsTab, logTab};
    for (int k = 0; k < 3; ++k) {
        QFont font = platform::ui::systemFont(13);
        font.setWeight(k == tab ? QFont::DemiBold : QFont::Normal);
        buttons[k]->setFont(font);
        QPalette palette = buttons[k]->palette();
        // The shown tab takes the full label colour even when disabled; of the others, enabled
        // ones are secondary and disabled ones are white at 25 percent.
        const QColor color = k == tab ? platform::ui::labelColor()
            : buttons[k]->isEnabled() ? platform::ui::secondaryLabelColor()
                                      : platform::ui::calibratedWhite(1, 0.25);
        palette.setColor(QPalette::ButtonText, color);
        buttons[k]->setPalette(palette);
    }
}

// Depends on the viewport's present height, so after a resize the cards keep their old row until
// placeFlowColumns() runs again.
double AppDelegate::flowRowY() const { return flow_layout::flowRowY(flowCanvas->viewport()->height()); }

void AppDelegate::placeFlowColumns()
{
    if (!flowDocument)
        return;
    const std::vector<QPointF> places = flow_layout::flowPlaces(flows(), flowRowY());
    for (FlowColumn* column : flowDocument->columns()) {
        // The columns can be older than the flow list; one whose index has no place is left where
        // it is.
        if (column->index() < 0 || column->index() >= static_cast<int>(places.size()))
            continue;
        column->setOrigin(places[static_cast<size_t>(column->index())]);
        flowDocument->placeColumn(column);
    }
    updateFlowLinks();
}

// Recomputes the links and the document's minimum size from where the columns stand now. It has to
// follow every move of a column, as in placeFlowColumns() and dragFlowCard().
void AppDelegate::updateFlowLinks()
{
    if (!flowDocument)
        return;
    const std::vector<FlowColumn*> columns = flowDocument->columns();
    std::vector<FlowLink> links;
    double right = 0;
    double bottom = 0;
    for (size_t k = 0; k < columns.size(); ++k) {
        right = std::max(right, columns[k]->frame().right());
        bottom = std::max(bottom, columns[k]->frame().bottom());
        // The last column has no neighbour to its right, so four cards give three links, and link
        // k joins columns k and k + 1.
        if (k + 1 < columns.size()) {
            const QRectF a = columns[k]->cardFrame();
            const QRectF b = columns[k + 1]->cardFrame();
            // Runs from the middle of one card's right edge to the middle of the next card's left
            // edge.
            links.push_back({{a.right(), a.center().y()}, {b.left(), b.center().y()}});
        }
    }
    flowDocument->setLinks(std::move(links));
    flowDocument->setMinimumDocumentSize(
        {right + flow_layout::documentMarginRight, bottom + flow_layout::documentMarginBottom});
}

// Handles one step of a card drag, and at the release stores the result as a graph edit. The
// offset is the whole distance from the start of the drag, not the distance since the last step.
void AppDelegate::dragFlowCard(int index, QPointF offset, bool finished)
{
    if (!flowDocument)
        return;
    // flowDragOrigins is empty between drags, so finding it empty marks the first step.
    const bool first = flowDragOrigins.empty();
    if (first && !selectedFlows().count(index))
        selectFlow(index);
    std::set<int> moving = selectedFlows();
    // Dragging a card that belongs to a selection of several moves them all: with 1, 2 and 3
    // selected, a drag on 2 takes all three. Otherwise the dragged card moves alone.
    if (!(moving.count(index) && moving.size() > 1))
        moving = {index};
    // Start places are recorded once. Taking them again at a later step would add the whole offset
    // to places that had already moved.
    if (first)
        for (FlowColumn* column : flowDocument->columns())
            if (moving.count(column->index()))
                flowDragOrigins[column->index()] = column->origin();
    for (FlowColumn* column : flowDocument->columns()) {
        const auto found = flowDragOrigins.find(column->index());
        if (found == flowDragOrigins.end())
            continue;
        column->setOrigin(flow_layout::draggedOrigin(found->second, offset));
        flowDocument->placeColumn(column);
    }
    updateFlowLinks();
    // Only a card dragged alone can land on a link. It is worked out after updateFlowLinks() so
    // that it is tested against the current links.
    const std::optional<int> hot = moving.size() == 1 ? flowLink(index) : std::nullopt;
    flowDocument->setHotLink(hot);
    if (!finished)
        return;
    // Cleared before the early return below; otherwise the next drag would not see its first step
    // and would start from old places.
    flowDragOrigins.clear();
    flowDocument->setHotLink(std::nullopt);
    // A release at the starting point makes no edit.
    if (offset == QPointF(0, 0))
        return;
    std::map<int, QPointF> origins;
    // Places of all columns are collected, not just of those that moved.
    for (FlowColumn* column : flowDocument->columns())
        origins[column->index()] = column->origin();
    const std::vector<QPointF> places = flow_layout::flowPlaces(flows(), flowRowY());
    editGraph([&](Grade& grade) {
        // An index in the answer is where the dragged flow now stands in the order. It becomes the
        // only selection, because the extra indices were counted in the old order. Without an
        // answer the selection stays.
        if (const auto moved = flow_layout::storeDrag(grade, origins, places, index, hot)) {
            selectedFlow = *moved;
            extraSelectedFlows.clear();
        }
    });
}

// Tests the centre of the dragged card, not the pointer. The card's own index goes along to
// linkUnder(), since the links at its sides move with it.
std::optional<int> AppDelegate::flowLink(int under) const
{
    if (!flowDocument)
        return std::nullopt;
    for (FlowColumn* column : flowDocument->columns())
        if (column->index() == under)
            return flow_link::linkUnder(column->cardFrame().center(), under, flowDocument->links());
    return std::nullopt;
}

bool AppDelegate::pointerOverFlowCanvas() const
{
    if (!flowCanvas->isVisible() || !flowCanvas->window())
        return false;
    // The global pointer position is converted to the canvas's coordinates, in which its rectangle
    // starts at 0, 0.
    return flowCanvas->rect().contains(flowCanvas->mapFromGlobal(QCursor::pos()));
}

void AppDelegate::panFlowCanvas(QPointF delta)
{
    QScrollBar* h = flowCanvas->horizontalScrollBar();
    QScrollBar* v = flowCanvas->verticalScrollBar();
    // Subtracting makes the content follow the movement: a delta of 30 lowers the bar's value by
    // 30 and the cards shift 30 to the right. Fractions are rounded to whole steps, and QScrollBar
    // keeps the value within its range.
    h->setValue(h->value() - static_cast<int>(std::lround(delta.x())));
    v->setValue(v->value() - static_cast<int>(std::lround(delta.y())));
}
