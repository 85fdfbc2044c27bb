// The clip menus and group actions: the group menu, adding clips to groups, the "New Clip Group"
// sheet, the clip card's context menu, deleting clips' own flows and the group-part items of a
// flow. Every change of groups is one group edit (one undo step).

#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/library/ClipCard.hpp"
#include "app/library/MenuAction.hpp"
#include "app/library/PanelParts.hpp"
#include "app/shell/App.hpp"

namespace {

constexpr int kSwatchPoints = 12;
constexpr int kFieldsWidth = 330;
constexpr int kFieldsHeight = 26;
constexpr int kNameFieldWidth = 220;

// The sign is tested before the cast, because -1 as a size_t would become a huge index.
bool validClip(const Project& project, int index) { return index >= 0 && size_t(index) < project.clips.size(); }

// Points into the project's own group list, so the result must not be used after the groups
// change. It is null when no group is found for the id.
const ClipGroup* groupWithID(const Project& project, const std::optional<Uuid>& id)
{
    const std::optional<size_t> index = project.groupIndex(id);
    return index ? &(*project.groups)[*index] : nullptr;
}

// Hands out a copy, empty when the project has no group list, so callers can loop without a check.
std::vector<ClipGroup> groupsOf(const Project& project) { return project.groups.value_or(std::vector<ClipGroup>{}); }

// A flow with no group part is the clip's own; flows marked as a group's pre or post part are not
// counted, nor are indices outside the project.
int ownFlowCount(const Project& project, const std::vector<int>& clips)
{
    int count = 0;
    for (int i : clips)
        if (validClip(project, i))
            for (const Flow& flow : project.clips[size_t(i)].grade.flows.value_or(std::vector<Flow>{}))
                count += flow.group ? 0 : 1;
    return count;
}

// The lowest palette colour no group uses; Green when all are taken.
int freeColour(const Project& project)
{
    // With colours 0 and 1 in use and 2 free, the loop returns 2.
    const std::vector<ClipGroup> groups = groupsOf(project);
    for (int colour = 0; colour < int(ClipGroup::colors().size()); ++colour)
        if (std::none_of(groups.begin(), groups.end(), [&](const ClipGroup& g) { return g.color == colour; }))
            return colour;
    return 0;
}

} // namespace

QIcon AppDelegate::swatch(const QColor& colour)
{
    // The pixmap is 24 by 24 pixels at a ratio of 2, so the painter works in 12 by 12 points and
    // the shape below is a 10-point square with a 1-point margin.
    QPixmap picture(kSwatchPoints * 2, kSwatchPoints * 2);
    picture.setDevicePixelRatio(2);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(1, 1, kSwatchPoints - 2, kSwatchPoints - 2), 2, 2);
    painter.fillPath(shape, colour);
    return QIcon(picture);
}

// The menu has no parent, so the caller must see to its deletion. Its actions run later, so they
// hold the clip indices by value and a weak pointer that tells them whether the delegate still
// exists.
QMenu* AppDelegate::groupMenu(const std::vector<int>& clips)
{
    auto* menu = new QMenu;
    QPointer<AppDelegate> weak(this);
    const std::vector<ClipGroup> groups = groupsOf(project);
    bool anyGrouped = false;
    for (int i : clips)
        anyGrouped = anyGrouped || (validClip(project, i) && groupWithID(project, project.clips[size_t(i)].group));
    for (const ClipGroup& group : groups) {
        bool someOutside = false;
        bool someElsewhere = false;
        for (int i : clips) {
            if (!validClip(project, i))
                continue;
            const std::optional<Uuid>& in = project.clips[size_t(i)].group;
            // A clip without a group counts as outside but not elsewhere. With one clip in group A
            // and one in none, A's item reads "Add to" and B's reads "Move to"; both are enabled
            // and unticked. Once all valid clips are in A, its item is ticked and disabled.
            someOutside = someOutside || in != group.id;
            someElsewhere = someElsewhere || (in && *in != group.id);
        }
        const QString title = QString(someElsewhere ? "Move to " : "Add to ") + QString::fromStdString(group.name);
        QAction* item = menuItem(title, swatch(color(group)), someOutside, [weak, clips, id = group.id] {
            if (weak)
                weak->addClips(clips, id);
        });
        item->setCheckable(true);
        item->setChecked(!someOutside);
        menu->addAction(item);
    }
    if (!groups.empty())
        menu->addSeparator();
    // A new group takes its flows from one clip, so any other number of clips gets a disabled item
    // that says what to do.
    if (clips.size() == 1) {
        menu->addAction(menuItem("New Group…", {}, true, [weak, clip = clips.front()] {
            if (weak)
                weak->newGroup(clip);
        }));
    } else {
        menu->addAction(menuItem("New Group… (select one clip)", {}, false, {}));
    }
    if (anyGrouped) {
        menu->addSeparator();
        menu->addAction(menuItem("Remove from Group", {}, true, [weak, clips] {
            if (weak)
                weak->editGroups([&clips](Project& edited) {
                    for (int i : clips)
                        edited.removeFromGroup(size_t(i));
                });
        }));
    }
    // Adding an action to a menu does not pass on ownership, so each item is made a child here and
    // goes when the menu does.
    for (QAction* item : menu->actions())
        item->setParent(menu);
    return menu;
}

void AppDelegate::addClips(const std::vector<int>& clips, const Uuid& group)
{
    const ClipGroup* found = groupWithID(project, group);
    if (!found)
        return;
    // Copied before the edit, since the edit may change the list that the pointer leads into.
    const std::string name = found->name;
    editGroups([&](Project& edited) {
        for (int i : clips)
            edited.add(size_t(i), group);
    });
    if (clips.size() == 1 && validClip(project, clips.front()))
        status->setText(QString::fromStdString(project.clips[size_t(clips.front())].name + " is in " + name +
                                               ": it takes the group's flows"));
    else
        status->setText(QString::number(clips.size()) + " clips are in " + QString::fromStdString(name) +
                        ": they take the group's flows");
}

// Rows follow the palette order, so a row's index is the colour number; newGroup reads the choice
// back that way.
QComboBox* AppDelegate::colorPopup(int colour)
{
    auto* popup = new QComboBox;
    for (const ClipGroup::PaletteEntry& entry : ClipGroup::colors()) {
        const QColor swatchColour = QColor::fromRgbF(float(entry.rgb.x), float(entry.rgb.y), float(entry.rgb.z));
        popup->addItem(swatch(swatchColour), entry.name);
    }
    // A colour beyond the palette selects the last row, a negative one the first.
    popup->setCurrentIndex(std::clamp(colour, 0, popup->count() - 1));
    popup->setToolTip("Group label colour");
    return popup;
}

// The returned view has no parent until the caller puts it in a layout. The field and the popup
// belong to the view, so the other two pointers last only as long as it does.
AppDelegate::GroupFields AppDelegate::groupFields(const QString& name, int colour)
{
    auto* view = new QWidget;
    auto* row = new QHBoxLayout(view);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* field = new QLineEdit(name);
    field->setPlaceholderText("Group name");
    field->setFixedWidth(kNameFieldWidth);
    QComboBox* popup = colorPopup(colour);
    row->addWidget(field);
    row->addWidget(popup);
    // Of the 330 points, the name field takes 220 and the spacing 8, which leaves 102 for the
    // colour popup.
    view->setFixedSize(kFieldsWidth, kFieldsHeight);
    return {view, field, popup};
}

// Returns while the sheet is still open, or null for an invalid clip. The group is made in the
// accepted handler, so cancelling changes nothing.
QDialog* AppDelegate::newGroup(int clip)
{
    if (!validClip(project, clip))
        return nullptr;
    const std::string clipName = project.clips[size_t(clip)].name;
    auto* sheet = new QDialog(sheetWindow());
    sheet->setObjectName("newGroupSheet");
    // The sheet deletes itself once closed, so callers must not keep the returned pointer past
    // that.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Window modality needs a parent window to block; without one the sheet blocks the whole
    // application.
    sheet->setWindowModality(sheet->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    auto* column = new QVBoxLayout(sheet);
    auto* message = new QLabel("New Clip Group");
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    column->addWidget(message);
    auto* details = new QLabel(QString::fromStdString(clipName) +
                               "\u2019s flows become the group\u2019s. Clips added later take them (their own "
                               "flows are replaced).");
    details->setWordWrap(true);
    column->addWidget(details);
    // The suggested name counts the groups: with two present it is "Group 3", even if that name is
    // already used.
    const GroupFields fields =
        groupFields("Group " + QString::number(groupsOf(project).size() + 1), freeColour(project));
    column->addWidget(fields.view);
    auto* buttons = new QDialogButtonBox;
    QPushButton* create = buttons->addButton("Create", QDialogButtonBox::AcceptRole);
    buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
    create->setDefault(true);
    column->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, sheet, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, sheet, &QDialog::reject);
    QPointer<AppDelegate> weak(this);
    // The clip is remembered by id, because its index could change or the clip could go while the
    // sheet is open.
    const Uuid clipID = project.clips[size_t(clip)].id;
    QLineEdit* name = fields.name;
    QComboBox* colour = fields.color;
    // The two field pointers are still good here: the fields are children of the sheet, which is
    // alive while it emits this signal.
    QObject::connect(sheet, &QDialog::accepted, this, [weak, clipID, clipName, name, colour] {
        if (!weak)
            return;
        const auto found = std::find_if(weak->project.clips.begin(), weak->project.clips.end(),
                                        [&](const ClipRecord& c) { return c.id == clipID; });
        if (found == weak->project.clips.end())
            return;
        const size_t index = size_t(found - weak->project.clips.begin());
        QString trimmed = panel_parts::trimmedName(name->text());
        // A name that is blank after trimming becomes "Group".
        const std::string groupName = trimmed.isEmpty() ? std::string("Group") : trimmed.toStdString();
        const int chosen = colour->currentIndex();
        weak->editGroups([&](Project& edited) { edited.createGroup(groupName, chosen, index); });
        weak->status->setText(QString::fromStdString("Group " + groupName + " made from " + clipName));
    });
    sheet->open();
    name->setFocus();
    return sheet;
}

// The real items are made each time the menu is about to show, so they match the selection and
// groups of that moment. Until then one disabled item keeps the menu from being empty.
QMenu* AppDelegate::clipMenu(int index, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->addAction(menuItem("Clip Groups…", {}, false, {}, menu));
    QPointer<AppDelegate> weak(this);
    // The menu is also the connection's context, so the handler cannot run after the menu it
    // captured is gone.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [weak, menu, index] {
        if (weak)
            weak->fillClipMenu(*menu, index);
    });
    return menu;
}

void AppDelegate::fillClipMenu(QMenu& menu, int index)
{
    if (!validClip(project, index))
        return;
    // Clearing deletes the actions the menu owns, which is why the items added below are all made
    // its children; otherwise they would pile up with each opening.
    menu.clear();
    std::vector<int> clips = chosenClips();
    // A menu opened on a card outside the selection acts on that card alone: with clips 1 and 2
    // chosen, opening it on 5 gives just 5.
    if (std::find(clips.begin(), clips.end(), index) == clips.end())
        clips = {index};
    const int own = ownFlowCount(project, clips);
    const QString title = clips.size() == 1 ? QString("Delete All Flows")
                                            : "Delete All Flows of " + QString::number(clips.size()) + " Clips";
    QPointer<AppDelegate> weak(this);
    menu.addAction(menuItem(
        title, {}, own > 0,
        [weak, clips] {
            if (weak)
                weak->deleteAllFlows(clips);
        },
        &menu));
    menu.addSeparator();
    // The group items are borrowed from a temporary menu that is destroyed when this function
    // ends. Changing their parent first keeps them, separators included, from being deleted with
    // it.
    std::unique_ptr<QMenu> groups(groupMenu(clips));
    for (QAction* item : groups->actions()) {
        item->setParent(&menu);
        menu.addAction(item);
    }
    menu.addSeparator();
    menu.addAction(menuItem(
        "Clip Groups…", {}, true,
        [weak] {
            if (weak)
                weak->showGroups();
        },
        &menu));
}

void AppDelegate::deleteAllFlows(const std::vector<int>& clips)
{
    editGroups([&clips](Project& edited) {
        for (int i : clips)
            edited.clearFlows(size_t(i));
    });
    // Read after the edit, for the current clip: the first flow is selected if there still is one,
    // else -1 stands for no selection. The empty test comes first because there would be no
    // current clip to index.
    const bool hasFlows =
        !project.clips.empty() && !project.clips[size_t(current())].grade.flows.value_or(std::vector<Flow>{}).empty();
    selectedFlow = hasFlows ? 0 : -1;
    extraSelectedFlows.clear();
    refreshFlow(true);
    syncControls();
    const QString who = clips.size() == 1 && validClip(project, clips.front())
        ? QString::fromStdString(project.clips[size_t(clips.front())].name)
        : QString::number(clips.size()) + " clips";
    status->setText("All flows deleted from " + who + " (Ctrl+Z brings them back)");
}

// Gives one checkable item per group part for a flow of the current clip, or no items when that
// clip has no group or the flow index is out of range. The actions are made without a parent, so
// the caller takes charge of them.
std::vector<QAction*> AppDelegate::groupPartItems(int flow)
{
    if (project.clips.empty())
        return {};
    const ClipRecord& clip = project.clips[size_t(current())];
    const ClipGroup* group = groupWithID(project, clip.group);
    if (!group || !clip.grade.flows || flow < 0 || size_t(flow) >= clip.grade.flows->size())
        return {};
    const std::optional<GroupPart> part = (*clip.grade.flows)[size_t(flow)].group;
    const QString name = QString::fromStdString(group->name);
    const struct {
        QString title;
        std::optional<GroupPart> part;
    } rows[] = {{"Group Pre-Clip (" + name + ")", GroupPart::pre},
                {"Clip Only", std::nullopt},
                {"Group Post-Clip (" + name + ")", GroupPart::post}};
    QPointer<AppDelegate> weak(this);
    std::vector<QAction*> items;
    for (const auto& row : rows) {
        QAction* item = menuItem(row.title, {}, true, [weak, flow, part = row.part] {
            if (weak)
                weak->editGraph([&](Grade& grade) {
                    // The index is checked again because the flows may have changed between making
                    // the item and choosing it.
                    if (grade.flows && size_t(flow) < grade.flows->size())
                        (*grade.flows)[size_t(flow)].group = part;
                });
        });
        item->setCheckable(true);
        // An empty part equals the "Clip Only" row, so a flow of the clip's own ticks that one.
        item->setChecked(part == row.part);
        items.push_back(item);
    }
    return items;
}

// The pressed card alone decides what happens: if it has no group the menu opens for all chosen
// clips, and if it has one the grouped clips among them leave at once.
void AppDelegate::pressCardGroupButton(int index, QWidget* view)
{
    if (!validClip(project, index))
        return;
    std::vector<int> clips = chosenClips();
    if (std::find(clips.begin(), clips.end(), index) == clips.end())
        clips = {index};
    if (!groupWithID(project, project.clips[size_t(index)].group)) {
        showGroupMenu(clips, view);
        return;
    }
    // The pressed clip is among these, since it is in the chosen clips and was just found to be
    // grouped. So when only one clip leaves, the name in the message below is the right one.
    std::vector<int> leaving;
    for (int i : clips)
        if (validClip(project, i) && groupWithID(project, project.clips[size_t(i)].group))
            leaving.push_back(i);
    editGroups([&leaving](Project& edited) {
        for (int i : leaving)
            edited.removeFromGroup(size_t(i));
    });
    status->setText(leaving.size() == 1 ? QString::fromStdString(project.clips[size_t(index)].name) + " left its group"
                                        : QString::number(leaving.size()) + " clips left their groups");
}

void AppDelegate::showGroupMenu(const std::vector<int>& clips, QWidget* view)
{
    QMenu* menu = groupMenu(clips);
    // The menu has no parent to delete it, so it must delete itself on closing. Without a view it
    // opens at the cursor.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Its top edge 4 points above the view's.
    menu->popup(view ? view->mapToGlobal(QPoint(0, -4)) : QCursor::pos());
}
