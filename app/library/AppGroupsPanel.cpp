// The groups side panel: the project's clip groups with their clips, renaming, recolouring and
// deleting the selected group and taking clips out of their groups. Every change is one group edit.

#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "app/controls/SharedUI.hpp"
#include "app/controls/ElidedLabel.hpp"
#include "app/library/HoverRow.hpp"
#include "app/library/MenuAction.hpp"
#include "app/library/PanelParts.hpp"
#include "app/shell/App.hpp"
#include "platform/ui/Colors.hpp"
#include "platform/ui/Fonts.hpp"
#include "platform/ui/Symbols.hpp"

namespace {

constexpr double kHeaderTint = 0.88;
constexpr double kDeleteTint = 0.45;
constexpr double kListInset = 6;
constexpr int kColourButton = 16;
// Serves twice: as the gap between the button and the field's right edge, and as part of the text
// margin that keeps the name clear of the button.
constexpr int kColourButtonInset = 6;
constexpr int kGroupRowHeight = 32;
constexpr int kGroupRowLeading = 8;
constexpr int kMemberRowHeight = 31;
constexpr int kMemberRowLeading = 26;
const QString kDeleteTip = "Delete the Selected Group (its clips keep their flows)";

// The pointer leads into the project's group list, so anything needed after a group edit must be
// copied out first. It is null when no group is found.
const ClipGroup* groupWithID(const Project& project, const std::optional<Uuid>& id)
{
    const std::optional<size_t> index = project.groupIndex(id);
    return index ? &(*project.groups)[*index] : nullptr;
}

// The symbol as a fixed-size picture; an empty picture when the symbol is missing.
QLabel* symbolLabel(const char* symbol, double points, const QColor& tint, QSize box, const QString& description)
{
    auto* view = new QLabel;
    view->setPixmap(platform::ui::symbolPixmap(symbol, points, tint, 2));
    view->setAlignment(Qt::AlignCenter);
    view->setFixedSize(box);
    view->setAccessibleName(description);
    return view;
}

// Long names are shortened to fit: group rows cut the end, while clip rows cut the middle so that
// the number in front and the end of the name stay readable.
QLabel* rowTitle(const QString& text, const QFont& font, double white, Qt::TextElideMode elide)
{
    auto* title = new ElidedLabel(text, elide);
    title->setFont(font);
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, platform::ui::calibratedWhite(white));
    title->setPalette(palette);
    return title;
}

StackView* rowStack(double spacing)
{
    auto* row = new StackView;
    row->setSpacing(spacing);
    return row;
}

} // namespace

// Sets up widgets the delegate already holds, puts them in a column and fills the list once.
// Clicks reach the delegate through a weak pointer, and later changes to the list go through
// reloadGroupsPanel.
QWidget* AppDelegate::makeGroupsPanel()
{
    QPointer<AppDelegate> weak(this);
    panel_parts::headerButton(groupsAddButton, "plus", "Add the Selected Clips to a Group, or a New Group",
                              kHeaderTint);
    panel_parts::headerButton(groupsDeleteButton, "trash", kDeleteTip, kHeaderTint);
    connect(groupsAddButton.get(), &QPushButton::clicked, this, [weak] {
        if (weak)
            weak->addClipsToGroup(weak->groupsAddButton);
    });
    connect(groupsDeleteButton.get(), &QPushButton::clicked, this, [weak] {
        if (weak)
            weak->deleteSelectedGroup();
    });
    StackView* header = stack({label("Clip Groups", 14, accent())}, false, 6);
    header->addFlexibleSpace();
    header->addView(groupsAddButton);
    header->addView(groupsDeleteButton);

    groupNameField->setPlaceholderText("Rename Group");
    groupNameField->setToolTip("The selected group's name");
    groupNameField->setAccessibleName("Group Name");
    groupNameField->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The right margin is 16 + 6 = 22, so typed text stops before the colour button lying inside
    // the field.
    groupNameField->setTextMargins(0, 0, kColourButton + kColourButtonInset, 0);
    // This signal comes on Return and also when the field loses focus, so the handler is often
    // called with an unchanged name and has to cope with that.
    connect(groupNameField.get(), &QLineEdit::editingFinished, this, [weak] {
        if (weak)
            weak->renameSelectedGroup();
    });
    groupColorButton->setFlat(true);
    groupColorButton->setToolTip("The selected group's colour");
    groupColorButton->setAccessibleName("The selected group's colour");
    groupColorButton->setFixedSize(kColourButton, kColourButton);
    groupColorButton->setIconSize(QSize(kColourButton - 4, kColourButton - 4));
    // The layout is set on the line edit itself, which places the button inside the field; the
    // stretch pushes it to the right edge.
    auto* inField = new QHBoxLayout(groupNameField);
    inField->setContentsMargins(0, 0, kColourButtonInset, 0);
    inField->addStretch(1);
    inField->addWidget(groupColorButton, 0, Qt::AlignVCenter);
    connect(groupColorButton.get(), &QPushButton::clicked, this, [weak] {
        if (weak)
            weak->pickGroupColor(weak->groupColorButton);
    });

    groupList->setVertical(true);
    groupList->setSpacing(2);
    QWidget* framed = hintedPanel(groupList,
                                  panel_parts::hintLabel("Select clips (Ctrl-click) and + to put them in a group. A "
                                                         "group shares its input and output CST; the other flows are "
                                                         "each clip's own."),
                                  kListInset);

    auto* column = new QWidget;
    QVBoxLayout* layout = panel_parts::columnLayout(column);
    layout->addWidget(header);
    layout->addWidget(groupNameField);
    layout->addWidget(framed);
    layout->addStretch(1);
    groupsView = panel_parts::darkDocument(column);
    groupsView->setObjectName("groupsPanel");
    // Has to follow the assignment of groupsView, because the reload returns at once while that is
    // null.
    reloadGroupsPanel();
    return groupsView;
}

// Rebuilds the whole list from the project: it removes the old rows, repairs the selection, adds a
// row per group with the clips of open groups below it, and last brings the name field and buttons
// into line with the selected group. Before the panel is made it does nothing.
void AppDelegate::reloadGroupsPanel()
{
    if (!groupsView)
        return;
    QBoxLayout* list = groupList->boxLayout();
    // Taking an item out of the layout frees neither the item nor its widget, so the item is
    // deleted below and the row is disposed of separately.
    while (QLayoutItem* item = list->takeAt(0)) {
        if (QWidget* row = item->widget()) {
            // Hidden and detached now, so the old row is out of the panel even though its deletion
            // comes later.
            row->hide();
            row->setParent(nullptr);
            // A row's own click rebuilds the list: it goes once the click is over.
            row->deleteLater();
        }
        delete item;
    }
    // A selection whose group has gone is dropped, and the first group then takes its place. After
    // these two steps the selection is empty only if there are no groups.
    if (!groupWithID(project, selectedGroup()))
        setSelectedGroup(std::nullopt);
    const std::vector<ClipGroup> groups = project.groups.value_or(std::vector<ClipGroup>{});
    if (!selectedGroup() && !groups.empty())
        setSelectedGroup(groups.front().id);
    QPointer<AppDelegate> weak(this);
    // Every group's members from one walk over the clips, however many groups there are.
    std::map<Uuid, std::vector<size_t>> membersOf;
    // Walking in project order keeps each group's clips in that order. The stored index also gives
    // the clip number shown, index 0 as "1.".
    for (size_t index = 0; index < project.clips.size(); ++index)
        if (const auto& group = project.clips[index].group)
            membersOf[*group].push_back(index);
    const int currentClip = current();
    for (const ClipGroup& group : groups) {
        const bool open = openGroups.count(group.id) > 0;
        // A group without clips gets an empty list here, so its count shows 0.
        const std::vector<size_t>& members = membersOf[group.id];
        const QString name = QString::fromStdString(group.name);
        StackView* content = rowStack(7);
        content->addView(symbolLabel(open ? "chevron.down" : "chevron.right", 10, platform::ui::secondaryLabelColor(),
                                     QSize(10, 20), {}));
        content->addView(symbolLabel("film", 15, color(group), QSize(22, 20), name));
        QFont semibold = platform::ui::systemFont(13);
        semibold.setWeight(QFont::DemiBold);
        content->addView(rowTitle(name, semibold, 0.88, Qt::ElideRight));
        QLabel* count = label(QString::number(members.size()), 11, platform::ui::tertiaryLabelColor());
        count->setToolTip("Clips in the group");
        content->addView(count);
        content->addFlexibleSpace();
        auto* row = new HoverRow(content, selectedGroup() == group.id, kGroupRowHeight, kGroupRowLeading);
        row->setToolTip((open ? "Close " : "Open ") + name);
        // The id is copied because the loop's group belongs to a local list that is gone by the
        // time of a click.
        row->onClick = [weak, id = group.id] {
            if (!weak)
                return;
            // A group closes only if it is both open and selected. Clicking an open group that is
            // not selected just selects it, so its clips stay in view; a second click then closes
            // it.
            if (weak->openGroups.count(id) && weak->selectedGroup() == id)
                weak->openGroups.erase(id);
            else
                weak->openGroups.insert(id);
            weak->setSelectedGroup(id);
            // This replaces the very row whose click is running, which is why old rows are deleted
            // late. Nothing may use the row after this call.
            weak->reloadGroupsPanel();
        };
        groupList->boxLayout()->addWidget(row);
        if (!open)
            continue;
        for (size_t index : members) {
            const ClipRecord& clip = project.clips[index];
            const QString clipName = QString::fromStdString(clip.name);
            StackView* member = rowStack(10);
            member->addView(symbolLabel("film", 14, platform::ui::calibratedWhite(0.85), QSize(26, 24), {}));
            member->addView(rowTitle(QString::number(index + 1) + ". " + clipName, platform::ui::systemFont(13), 0.86,
                                     Qt::ElideMiddle));
            member->addFlexibleSpace();
            auto* remove = new QPushButton;
            remove->setFlat(true);
            remove->setIcon(QIcon(platform::ui::symbolPixmap("rectangle.portrait.and.arrow.right", 11,
                                                             platform::ui::secondaryLabelColor(), 2)));
            remove->setAccessibleName("Remove from Group");
            // The clip's id travels as the button's object name; removeClipFromPanel parses it
            // back to find the clip.
            remove->setObjectName(QString::fromStdString(clip.id.string()));
            remove->setToolTip("Remove from " + name + " (the clip keeps its flows)");
            connect(remove, &QPushButton::clicked, this, [weak, remove] {
                if (weak)
                    weak->removeClipFromPanel(remove);
            });
            member->addView(remove);
            // The highlight marks the current clip, whichever group is selected.
            auto* memberRow = new HoverRow(member, int(index) == currentClip, kMemberRowHeight, kMemberRowLeading);
            memberRow->setToolTip("Open " + clipName);
            // The clip is found again by id at the click, since the index from when the row was
            // made may by then belong to another clip or to none.
            memberRow->onClick = [weak, id = clip.id] {
                if (!weak)
                    return;
                const auto& clips = weak->project.clips;
                const auto found =
                    std::find_if(clips.begin(), clips.end(), [&](const ClipRecord& c) { return c.id == id; });
                if (found == clips.end())
                    return;
                // Earlier picks are dropped first, so the clip opened here does not stay joined
                // with them.
                weak->pickedClips.clear();
                weak->selectClip(int(found - clips.begin()));
                // Selecting does not itself rebuild this list, so the reload moves the highlight
                // to the new clip.
                weak->reloadGroupsPanel();
            };
            groupList->boxLayout()->addWidget(memberRow);
        }
    }
    if (groups.empty()) {
        StackView* empty = rowStack(0);
        empty->addView(label("No groups yet", 12, platform::ui::tertiaryLabelColor()));
        groupList->boxLayout()->addWidget(empty);
    }

    const ClipGroup* selected = groupWithID(project, selectedGroup());
    // While the user is typing, a reload must not replace the unfinished name with the stored one.
    if (!groupNameField->hasFocus())
        groupNameField->setText(selected ? QString::fromStdString(selected->name) : QString());
    groupNameField->setEnabled(selected != nullptr);
    groupColorButton->setHidden(selected == nullptr);
    if (selected)
        groupColorButton->setIcon(swatch(color(*selected)));
    groupsDeleteButton->setEnabled(selected != nullptr);
    panel_parts::headerButton(groupsDeleteButton, "trash", kDeleteTip, kDeleteTint);
}

// Selects and unfolds the current clip's group before the panel is asked to show. If that clip has
// no group, the earlier selection stays.
void AppDelegate::showGroups()
{
    if (const std::optional<ClipGroup> group = currentGroup()) {
        setSelectedGroup(group->id);
        openGroups.insert(group->id);
    }
    setGroupsPanel(true);
}

// With groups present it opens the group menu under the button. Without them, a single clip goes
// straight to the new group sheet, and several clips only get a hint in the status text, since a
// group starts from one clip's flows.
void AppDelegate::addClipsToGroup(QWidget* button)
{
    const std::vector<int> clips = chosenClips();
    if (clips.empty())
        return;
    if (project.groups && !project.groups->empty()) {
        QMenu* menu = groupMenu(clips);
        // Nothing else owns the menu, so it deletes itself when closed.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(button ? button->mapToGlobal(QPoint(0, button->height() + 4)) : QCursor::pos());
    } else if (clips.size() == 1) {
        newGroup(clips.front());
    } else {
        status->setText("To create a group, select one clip: its flows become the group's");
    }
}

void AppDelegate::renameSelectedGroup()
{
    const ClipGroup* group = groupWithID(project, selectedGroup());
    if (!group)
        return;
    const QString name = panel_parts::trimmedName(groupNameField->text());
    // A blank or unchanged name makes no edit and so leaves no undo step. The field goes back to
    // the stored name, which also removes stray spaces: " Day " for a group called "Day" becomes
    // "Day" again.
    if (name.isEmpty() || name.toStdString() == group->name) {
        groupNameField->setText(QString::fromStdString(group->name));
        return;
    }
    // The id and text are copied into the edit, and the group is looked up in the project being
    // edited, so nothing is written through the pointer found above.
    editGroups([id = group->id, text = name.toStdString()](Project& edited) {
        if (const std::optional<size_t> index = edited.groupIndex(id))
            (*edited.groups)[*index].name = text;
    });
}

// Returns null without a selected group. Otherwise the menu has no parent and the caller must
// arrange its deletion, as pickGroupColor does.
QMenu* AppDelegate::groupColorMenu()
{
    const ClipGroup* group = groupWithID(project, selectedGroup());
    if (!group)
        return nullptr;
    auto* menu = new QMenu;
    QPointer<AppDelegate> weak(this);
    const auto& palette = ClipGroup::colors();
    for (int colour = 0; colour < int(palette.size()); ++colour) {
        // A copy of the group wearing the candidate colour lets color() supply the swatch without
        // touching the project.
        ClipGroup painted = *group;
        painted.color = colour;
        QAction* item = menuItem(
            palette[size_t(colour)].name, swatch(color(painted)), true,
            [weak, id = group->id, colour] {
                if (weak)
                    weak->editGroups([&](Project& edited) {
                        // The group may have been deleted since the menu was made; then the lookup
                        // finds nothing and no colour is set.
                        if (const std::optional<size_t> index = edited.groupIndex(id))
                            (*edited.groups)[*index].color = colour;
                    });
            },
            menu);
        item->setCheckable(true);
        item->setChecked(group->color == colour);
        menu->addAction(item);
    }
    return menu;
}

void AppDelegate::pickGroupColor(QWidget* button)
{
    QMenu* menu = groupColorMenu();
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(button ? button->mapToGlobal(QPoint(0, button->height() + 4)) : QCursor::pos());
}

void AppDelegate::deleteSelectedGroup()
{
    const ClipGroup* group = groupWithID(project, selectedGroup());
    if (!group)
        return;
    // Both are copied before the edit, because the deletion removes the very group the pointer
    // leads to and the message still needs its name.
    const Uuid id = group->id;
    const std::string name = group->name;
    editGroups([id](Project& edited) { edited.deleteGroup(id); });
    status->setText(
        QString::fromStdString("Group " + name + " deleted; its clips keep their flows (Ctrl+Z brings it back)"));
}

void AppDelegate::removeClipFromPanel(const QObject* sender)
{
    if (!sender)
        return;
    // An object name that is not a valid id ends the call without an edit, as does an id that no
    // clip has.
    const std::optional<Uuid> id = Uuid::parse(sender->objectName().toStdString());
    if (!id)
        return;
    const auto& clips = project.clips;
    const auto found = std::find_if(clips.begin(), clips.end(), [&](const ClipRecord& c) { return c.id == *id; });
    if (found == clips.end())
        return;
    // The edit takes an index rather than an id, so it is worked out from the current clip list
    // just before use.
    editGroups([index = size_t(found - clips.begin())](Project& edited) { edited.removeFromGroup(index); });
}

// Returns a copy, so the caller can keep it across group edits, unlike the pointer it comes from.
// It is empty when there is no current clip or that clip has no group.
std::optional<ClipGroup> AppDelegate::currentGroup() const
{
    const int index = current();
    if (index < 0 || size_t(index) >= project.clips.size())
        return std::nullopt;
    const ClipGroup* group = groupWithID(project, project.clips[size_t(index)].group);
    return group ? std::optional<ClipGroup>(*group) : std::nullopt;
}
