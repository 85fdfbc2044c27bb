// The stills and LUTs side panel, the stills actions (grab, apply, delete, rename, the card menu)
// and the wipe that compares the selected still with the clip.

#include <QAction>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenu>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "app/controls/SharedUI.hpp"
#include "app/library/HintedPanel.hpp"
#include "app/library/PanelParts.hpp"
#include "app/library/StillStore.hpp"
#include "app/shell/App.hpp"
#include "platform/defaults/Defaults.hpp"
#include "platform/ui/Colors.hpp"
#include "platform/ui/Fonts.hpp"
#include "platform/ui/Symbols.hpp"

namespace {

constexpr double kHeaderTint = 0.88;
constexpr double kDeleteTint = 0.45;
constexpr double kTabSize = 13;
constexpr int kColumnSpacing = 12;
constexpr int kAfterTabBar = 8;
constexpr double kStillsInset = 14;
constexpr double kLUTsInset = 6;
// Serves as the tab's tag and as the number stored under "StillsTab", so a new value would change
// how a stored choice is read.
constexpr int kLUTsTab = 1;

// The buttons are flat, so font weight and text colour tell which tab is shown.
void tabLook(QPushButton* tab, bool shown)
{
    QFont font = platform::ui::systemFont(kTabSize);
    font.setWeight(shown ? QFont::DemiBold : QFont::Normal);
    tab->setFont(font);
    QPalette palette = tab->palette();
    palette.setColor(QPalette::ButtonText, shown ? platform::ui::labelColor() : platform::ui::secondaryLabelColor());
    tab->setPalette(palette);
}

} // namespace

QWidget* AppDelegate::hintedPanel(QWidget* view, QLabel* hint, double inset)
{
    return new HintedPanel(view, hint, inset);
}

// Sets up the controls and their handlers, puts both pages into one column, and only then loads
// the LUT rows, picks the tab and updates the buttons. showStillsTab() skips a page that does not
// exist yet, so both have to be built before it runs.
QWidget* AppDelegate::makeStillsPanel()
{
    QPointer<AppDelegate> weak(this);
    const auto action = [this, weak](QPushButton* button, void (AppDelegate::*handler)()) {
        connect(button, &QPushButton::clicked, this, [weak, handler] {
            if (weak)
                (weak->*handler)();
        });
    };
    panel_parts::headerButton(grabStillButton, "camera", "Grab Still (Ctrl+Alt+G)", kHeaderTint);
    panel_parts::headerButton(applyStillButton, "square.and.arrow.down", "Apply Grade to the Current Clip",
                              kHeaderTint);
    panel_parts::headerButton(deleteStillButton, "trash", "Delete Still", kDeleteTint);
    panel_parts::headerButton(importLUTButton, "plus", "Import LUTs (files or folders)", kHeaderTint);
    panel_parts::headerButton(revealLUTsButton, "folder", "Show the LUT folder in the file manager", kHeaderTint);
    action(grabStillButton, &AppDelegate::grabStill);
    action(applyStillButton, &AppDelegate::applySelectedStill);
    action(deleteStillButton, &AppDelegate::deleteSelectedStill);
    action(importLUTButton, &AppDelegate::importLUTs);
    action(revealLUTsButton, &AppDelegate::revealLUTs);

    StackView* header = stack({stillsTitle}, false, 6);
    header->addFlexibleSpace();
    for (QPushButton* button : {grabStillButton.get(), applyStillButton.get(), deleteStillButton.get(),
                                importLUTButton.get(), revealLUTsButton.get()})
        header->addView(button);

    // The click handler passes this tag to showStillsTab(), so one handler serves both tabs.
    stillsTab->setProperty("tag", 0);
    lutsTab->setProperty("tag", kLUTsTab);
    stillsTab->setToolTip("Stills: saved grades to preview and apply");
    lutsTab->setToolTip("LUTs: your .cube LUTs to preview and put on a flow");
    auto* tabs = new QWidget;
    auto* tabLayout = new QHBoxLayout(tabs);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    tabLayout->setSpacing(0);
    for (QPushButton* tab : {stillsTab.get(), lutsTab.get()}) {
        tab->setFlat(true);
        tabLayout->addWidget(tab, 1);
        connect(tab, &QPushButton::clicked, this, [weak, tab] {
            if (weak)
                weak->showStillsTab(tab->property("tag").toInt());
        });
    }

    stillLabel->setPlaceholderText("Add Still Label");
    stillLabel->setToolTip("The selected still's name");
    stillLabel->setAccessibleName("Still Label");
    // Qt sends editingFinished on Return and also when the field loses focus. The clearFocus()
    // calls elsewhere rely on this to store a name that is still being typed.
    connect(stillLabel.get(), &QLineEdit::editingFinished, this, [weak] {
        if (weak)
            weak->renameStillFromLabel();
    });
    QSizePolicy keepsPlace = stillLabel->sizePolicy();
    // The label sits above the tabs, so they would jump up when the LUTs page hides it if its
    // space were not kept.
    keepsPlace.setRetainSizeWhenHidden(true);
    stillLabel->setSizePolicy(keepsPlace);

    stillsGrid->onApply = [weak](const Still& still) {
        if (weak)
            weak->applyStill(still);
    };
    stillsGrid->onHover = [weak](const std::optional<Still>& still) {
        if (!weak)
            return;
        // Leaving a still gives nullopt, which ends the preview. An unchanged grade returns early
        // and saves a render.
        const std::optional<Grade> grade = still ? std::optional(still->grade) : std::nullopt;
        if (grade == weak->hoverGrade)
            return;
        weak->hoverGrade = grade;
        weak->requestRender();
    };
    stillsGrid->onSelectionChange = [weak] {
        if (!weak)
            return;
        weak->updateStillButtons();
        weak->updateWipe();
    };
    stillsGrid->menuItems = [weak](const Still& still) {
        // An empty menu is returned once the controller is gone, so the grid gets a menu object
        // either way.
        return weak ? weak->stillMenu(still) : std::make_unique<QMenu>();
    };
    openProjectStills();
    stillsGallery = hintedPanel(
        stillsGrid, panel_parts::hintLabel("Hover to preview \u00b7 double-click or drag onto the Flow Panel to apply"),
        kStillsInset);
    lutList->setVertical(true);
    lutList->setSpacing(2);
    lutsPanel =
        hintedPanel(lutList,
                    panel_parts::hintLabel(
                        "Hover to preview \u00b7 double-click to put it on the selected flow, or drag it onto a flow"),
                    kLUTsInset);

    auto* column = new QWidget;
    QVBoxLayout* layout = panel_parts::columnLayout(column);
    layout->addWidget(header);
    layout->addWidget(stillLabel);
    layout->addWidget(tabs);
    // 8 - 12 is -4: the negative spacer takes 4 pixels from the column's spacing, so the page sits
    // closer to its tabs than the other parts sit to each other.
    layout->addSpacing(kAfterTabBar - kColumnSpacing);
    layout->addWidget(stillsGallery);
    layout->addWidget(lutsPanel);
    layout->addStretch(1);

    reloadLUTs();
    showStillsTab(int(platform::Defaults::standard().integerValue("StillsTab").value_or(0)));
    updateStillButtons();

    QScrollArea* scroll = panel_parts::darkDocument(column);

    // Owned by the image view and kept for its lifetime, so each right click opens the same menu.
    auto* playerMenu = new QMenu(imageView);
    QAction* grab = playerMenu->addAction("Grab Still");
    grab->setShortcut(QKeySequence("Ctrl+Alt+G"));
    connect(grab, &QAction::triggered, this, [weak] {
        if (weak)
            weak->grabStill();
    });
    // With this policy the view emits a signal instead of handling the menu itself. The signal's
    // point is relative to the view, while popup() needs screen coordinates.
    imageView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(imageView.get(), &QWidget::customContextMenuRequested, playerMenu,
            [playerMenu, view = imageView.get()](const QPoint& at) { playerMenu->popup(view->mapToGlobal(at)); });

    connect(wipeButton.get(), &QPushButton::clicked, this, [weak] {
        if (weak)
            weak->toggleWipe();
    });
    return scroll;
}

// Stores the choice and shows one page with its own header buttons. Values other than 1 count as
// Stills: a stored 7 shows the stills and is written back as 0.
void AppDelegate::showStillsTab(int tab)
{
    const bool luts = tab == kLUTsTab;
    platform::Defaults::standard().set("StillsTab", std::int64_t(luts ? kLUTsTab : 0));
    if (stillsGallery)
        stillsGallery->setHidden(luts);
    if (lutsPanel)
        lutsPanel->setHidden(!luts);
    stillsTitle->setText(luts ? "LUTs" : "Stills");
    for (QPushButton* button : {grabStillButton.get(), applyStillButton.get(), deleteStillButton.get()})
        button->setHidden(luts);
    for (QPushButton* button : {importLUTButton.get(), revealLUTsButton.get()})
        button->setHidden(!luts);
    // Ends an edit before the field is hidden, while stillLabelID still names its still, so the
    // typed name is stored.
    if (luts && stillLabel->hasFocus())
        stillLabel->clearFocus();
    stillLabel->setHidden(luts);
    tabLook(stillsTab, !luts);
    tabLook(lutsTab, luts);
}

// Looks the grid's selected ID up in the store, and gives nullopt if the ID is unset or its still
// is gone. The result is a copy, so deleteSelectedStill() and applyStill() can work with it while
// the store or the grade changes.
std::optional<Still> AppDelegate::selectedStill() const
{
    const std::optional<Uuid>& id = stillsGrid->selectedID();
    if (!id)
        return std::nullopt;
    const std::vector<Still>& stills = StillStore::shared().stills();
    const auto found = std::find_if(stills.begin(), stills.end(), [&](const Still& s) { return s.id == *id; });
    return found == stills.end() ? std::nullopt : std::optional(*found);
}

// Saves the clip's own grade, not a hovered one, with the picture in the player, or without one if
// the player's image is null. The new still becomes the selected one.
void AppDelegate::grabStill()
{
    if (project.clips.empty())
        return;
    const ClipRecord& clip = project.clips[size_t(current())];
    const QImage& shown = imageView->image();
    const Still still =
        StillStore::shared().add(clip.grade, clip.name, shown.isNull() ? std::nullopt : std::optional(shown));
    reloadStills(still.id);
    status->setText(QString::fromStdString(still.name + " grabbed from " + clip.name));
}

// Replaces the clip's grade with the still's but keeps the flows the clip has from its group, with
// the still's flows between the pre and post ones. A clip with pre P, own A and post Q that gets a
// still with X and Y ends up with P, X, Y, Q.
void AppDelegate::applyStill(const Still& still)
{
    if (project.clips.empty())
        return;
    // The pointer may still be over the still, and its preview would otherwise go on covering the
    // applied grade.
    hoverGrade.reset();
    const ClipRecord& clip = project.clips[size_t(current())];
    // Copied before the edit, because the edit overwrites the grade these flows come from.
    std::vector<Flow> kept;
    for (const Flow& flow : clip.grade.flows.value_or(std::vector<Flow>{}))
        if (flow.group)
            kept.push_back(flow);
    // The edit's refresh may move the selection; the clamp works from the one before it.
    const int flowBefore = selectedFlow;
    editGraph([&](Grade& grade) {
        grade = still.grade;
        if (kept.empty())
            return;
        std::vector<Flow> flows;
        for (const Flow& flow : kept)
            if (flow.group == GroupPart::pre)
                flows.push_back(flow);
        for (Flow flow : still.grade.flows.value_or(std::vector<Flow>{})) {
            // A group mark from the clip the still was grabbed from is dropped, so the flow
            // becomes this clip's own.
            flow.group.reset();
            flows.push_back(std::move(flow));
        }
        for (const Flow& flow : kept)
            if (flow.group == GroupPart::post)
                flows.push_back(flow);
        grade.flows = std::move(flows);
    });
    const ClipRecord& applied = project.clips[size_t(current())];
    // Keeps the selection within the new list: flow 4 becomes 2 when three flows are left, and an
    // empty list gives -1.
    selectedFlow = std::min(flowBefore, int(applied.grade.flows ? applied.grade.flows->size() : 0) - 1);
    refreshFlow(true);
    syncControls();
    status->setText(QString::fromStdString("Grade from " + still.name + " applied to " + applied.name));
}

void AppDelegate::applySelectedStill()
{
    if (const auto still = selectedStill())
        applyStill(*still);
}

void AppDelegate::deleteSelectedStill()
{
    const auto still = selectedStill();
    if (!still)
        return;
    // Removed before the reload, which then finds no still for the selected ID and clears the
    // selection.
    StillStore::shared().remove(still->id);
    reloadStills(std::nullopt);
    // The wipe must not go on showing a still that is gone.
    updateWipe();
}

// Only starts the edit by selecting the whole name. renameStillFromLabel() stores the result when
// the edit ends.
void AppDelegate::renameSelectedStill()
{
    if (!selectedStill())
        return;
    stillLabel->setFocus(Qt::OtherFocusReason);
    stillLabel->selectAll();
}

// Uses stillLabelID, not the grid's selection, because the selection may have moved on by the time
// the edit ends. A name that is empty after trimming or unchanged, or a still that is gone, leaves
// the store as it is.
void AppDelegate::renameStillFromLabel()
{
    const std::string name = panel_parts::trimmedName(stillLabel->text()).toStdString();
    if (!stillLabelID)
        return;
    const std::vector<Still>& stills = StillStore::shared().stills();
    const auto shown =
        std::find_if(stills.begin(), stills.end(), [&](const Still& s) { return s.id == *stillLabelID; });
    if (shown == stills.end() || name.empty() || name == shown->name)
        return;
    StillStore::shared().rename(*stillLabelID, name);
    reloadStills(std::nullopt);
}

// The caller owns the menu, and the menu owns its actions. Apply and Delete run the same methods
// as the header buttons, and each item looks up the selected still when it is triggered.
std::unique_ptr<QMenu> AppDelegate::stillMenu(const Still&)
{
    updateStillButtons();
    auto menu = std::make_unique<QMenu>();
    QPointer<AppDelegate> weak(this);
    const auto item = [&](const char* title, void (AppDelegate::*handler)()) {
        connect(menu->addAction(title), &QAction::triggered, this, [weak, handler] {
            if (weak)
                (weak->*handler)();
        });
    };
    item("Apply Grade", &AppDelegate::applySelectedStill);
    item("Rename\u2026", &AppDelegate::renameSelectedStill);
    menu->addSeparator();
    item("Delete", &AppDelegate::deleteSelectedStill);
    return menu;
}

// Passing nullopt keeps the current selection, as after a rename. A selection without a still in
// the store is cleared before the grid reloads, so the grid and the buttons agree.
void AppDelegate::reloadStills(const std::optional<Uuid>& select)
{
    if (select)
        stillsGrid->setSelectedID(select);
    if (!selectedStill())
        stillsGrid->setSelectedID(std::nullopt);
    stillsGrid->reload(StillStore::shared().stills());
    updateStillButtons();
}

// Moves the buttons and the name field to the current selection. If still A's name is being edited
// when B is selected, clearing the focus renames A first, and then the field takes B's ID and
// name.
void AppDelegate::updateStillButtons()
{
    const std::optional<Uuid>& selected = stillsGrid->selectedID();
    applyStillButton->setEnabled(selected.has_value());
    deleteStillButton->setEnabled(selected.has_value());
    // Ending the edit renames the still the field showed, before the field moves on.
    if (stillLabel->hasFocus() && stillLabelID != selected)
        stillLabel->clearFocus();
    // Looked up after the edit has ended, since the rename may have changed the stored name.
    const std::optional<Still> still = selectedStill();
    stillLabel->setEnabled(still.has_value());
    stillLabelID = still ? std::optional(still->id) : std::nullopt;
    // A field that still has focus belongs to the selected still, so the text being typed is not
    // overwritten.
    if (!stillLabel->hasFocus())
        stillLabel->setText(still ? QString::fromStdString(still->name) : QString());
}

// Opens the store again only when the timeline name changes. stillsOpened makes the first call go
// through even if the store's project already equals that name. The reload then drops a selection
// the newly opened stills do not contain.
void AppDelegate::openProjectStills()
{
    StillStore& store = StillStore::shared();
    if (stillsOpened && store.project() == project.timelineName)
        return;
    stillsOpened = true;
    store.open(project.timelineName);
    reloadStills(std::nullopt);
}

// Runs after the click has switched the button. Without a selected still the button goes back to
// off and the stills panel is opened so that one can be picked. setChecked() does not send
// clicked, so this does not call itself again.
void AppDelegate::toggleWipe()
{
    if (wipeButton->isChecked() && !selectedStill()) {
        wipeButton->setChecked(false);
        status->setText("Select a still in the Stills panel to compare it with the clip");
        if (!stillsView || stillsView->isHidden())
            setStills(true);
    }
    updateWipe();
}

// Sets the overlay from the button and the selected still, and runs after a toggle, a selection
// change and a deletion. If the wipe is on but its still is gone, the button is switched off too.
void AppDelegate::updateWipe()
{
    // Holds a value only if the wipe is on and a still is selected, so the lines below test it
    // alone for visibility, picture, name and button colour.
    std::optional<Still> still = wipeButton->isChecked() ? selectedStill() : std::nullopt;
    if (wipeButton->isChecked() && !still)
        wipeButton->setChecked(false);
    wipeView->setHidden(!still);
    wipeView->setStill(still ? StillStore::shared().picture(still->id) : std::nullopt);
    wipeView->setStillName(still ? QString::fromStdString(still->name) : QString());
    QPalette palette = wipeButton->palette();
    palette.setColor(QPalette::ButtonText, still ? platform::ui::labelColor() : platform::ui::secondaryLabelColor());
    wipeButton->setPalette(palette);
}
