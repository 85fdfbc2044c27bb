// The inspector's row factories, the foldable tool groups remembered in the user defaults, the
// section header and the dark panel.

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>

#include "app/controls/ElidedCheckBox.hpp"
#include "app/controls/ElidedPopup.hpp"
#include "app/controls/MasterSliderCell.hpp"
#include "app/inspector/InspectorLook.hpp"
#include "app/inspector/ToolGroups.hpp"
#include "app/shell/App.hpp"
#include "platform/defaults/Defaults.hpp"
#include "platform/ui/Colors.hpp"
#include "platform/ui/Fonts.hpp"
#include "platform/ui/Symbols.hpp"

namespace {

constexpr double kKnobHeight = 10;
constexpr int kSliderHeight = 18;
constexpr int kFieldWidth = 48;
constexpr int kRowInset = 14;

// Nothing stored gives an empty list, and entries that are not strings are skipped, so a damaged
// default cannot stop the inspector from being built.
std::vector<std::string> closedGroups()
{
    std::vector<std::string> keys;
    const auto stored = platform::Defaults::standard().arrayValue(inspector::closedGroupsKey);
    if (!stored)
        return keys;
    for (const platform::DefaultsValue& value : *stored)
        if (const std::string* key = value.get<std::string>())
            keys.push_back(*key);
    return keys;
}

void storeClosedGroups(const std::vector<std::string>& keys)
{
    platform::DefaultsValue::Array array(keys.begin(), keys.end());
    platform::Defaults::standard().set(inspector::closedGroupsKey, std::move(array));
}

// The row inside a plain container, 14 points in from both sides.
QWidget* wrapped(QWidget* row)
{
    // The layout makes the row a child of the container. Hiding the container therefore hides the
    // row together with its margins, which is what updateGroup relies on.
    auto* container = new QWidget;
    auto* layout = new QHBoxLayout(container);
    layout->setContentsMargins(kRowInset, 0, kRowInset, 0);
    layout->addWidget(row);
    return container;
}

} // namespace

// Slider and field get the same tag, range and action. The action receives whichever of the two
// was used as its sender, so one handler serves both and the tag tells it which row is meant.
AppDelegate::ToolSliderRow AppDelegate::toolSlider(const QString& name, inspector::ValueRange range, double step,
                                                   int decimals, const QString& tip, int tag, ControlAction action,
                                                   std::function<void(ResettableSlider*)> reset)
{
    auto* slider = new ResettableSlider;
    MasterSliderCell::install(slider, kKnobHeight);
    slider->setRange(range.lower, range.upper);
    inspector::setTag(slider, tag);
    slider->setFixedHeight(kSliderHeight);
    slider->setAccessibleName(name);
    slider->setToolTip(tip);
    // The callbacks hold weak pointers, which turn null when the object is destroyed. A callback
    // that runs during teardown then does nothing.
    QPointer<AppDelegate> weak(this);
    QPointer<ResettableSlider> weakSlider(slider);
    slider->action = [weak, weakSlider, action] {
        if (weak && weakSlider)
            ((*weak).*action)(weakSlider);
    };
    // An empty reset function is allowed and ignored; calling an empty std::function would throw.
    slider->onReset = [weakSlider, reset = std::move(reset)] {
        if (weakSlider && reset)
            reset(weakSlider);
    };

    auto* field = new ScrubField;
    inspector::setTag(field, tag);
    field->step = step;
    field->range = {range.lower, range.upper};
    field->decimals = decimals;
    QPointer<ScrubField> weakField(field);
    field->action = [weak, weakField, action] {
        if (weak && weakField)
            ((*weak).*action)(weakField);
    };
    inspector_look::styleValueField(field, kFieldWidth);
    field->setToolTip(inspector::fieldTip(name));

    QLabel* title = elidedLabel(name, 12, platform::ui::calibratedWhite(inspector_look::kLabelWhite));
    StackView* line = inspector_look::captionLine(title, field);
    StackView* row = stack({line, slider}, true, 3);
    inspector_look::fillWidth(row);
    return {row, slider, field};
}

QCheckBox* AppDelegate::toolCheckbox(const QString& title, const QString& tip, int tag, ControlAction action)
{
    auto* box = new ElidedCheckBox(title);
    box->setFont(platform::ui::systemFont(12));
    inspector::setTag(box, tag);
    box->setToolTip(tip);
    QPointer<AppDelegate> weak(this);
    // Qt sends clicked for a user's click but not for setChecked, so code can update the box
    // without starting an edit.
    QObject::connect(box, &QCheckBox::clicked, this, [weak, box, action] {
        if (weak)
            ((*weak).*action)(box);
    });
    return box;
}

QComboBox* AppDelegate::toolPopup(const std::vector<QString>& items, const QString& tip, int tag, ControlAction action)
{
    auto* popup = new ElidedPopup;
    popup->setFont(platform::ui::systemFont(11));
    for (const QString& item : items)
        popup->addItem(item);
    inspector::setTag(popup, tag);
    popup->setToolTip(tip);
    popup->setAccessibleName(inspector::tipLabel(tip));
    QPointer<AppDelegate> weak(this);
    // Qt sends activated only when the user picks an item, not for setCurrentIndex. That is why
    // syncLUT can set the index without triggering the action.
    QObject::connect(popup, &QComboBox::activated, this, [weak, popup, action] {
        if (weak)
            ((*weak).*action)(popup);
    });
    return popup;
}

// Each group takes the rows from begin up to, but not including, end. A row that no group covers
// is not placed. With {nullopt, 0, 1} and {"Global Blend", 1, 2}, row 0 stands bare and row 1 goes
// under a foldable title.
StackView* AppDelegate::groupedBody(const std::string& section, const std::vector<QWidget*>& rows,
                                    const std::vector<inspector::GroupSpec>& groups)
{
    // Spacings are collected while the list grows, because they can only be set once the stack
    // exists.
    struct Gap {
        QWidget* after;
        double spacing;
    };
    std::vector<QWidget*> list;
    std::vector<Gap> gaps;
    std::vector<std::string> keys;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const inspector::GroupSpec& group = groups[g];
        std::vector<QPointer<QWidget>> members;
        for (int i = group.begin; i < group.end && i < int(rows.size()); ++i)
            members.emplace_back(wrapped(rows[std::size_t(i)]));
        if (group.title) {
            // The wider gap above a separator belongs to the last widget of the group before it,
            // so it is left out when nothing precedes. Two one-row groups, the second titled, give
            // row, separator, header, row with gaps of 18, 8 and 10.
            if (g > 0 && !list.empty())
                gaps.push_back({list.back(), 18});
            QFrame* separator = separatorBox();
            const std::string key = inspector::groupKey(section, *group.title);
            QPushButton* button = groupTitle(QString::fromStdString(*group.title), key);
            StackView* header = stack({button}, false, 0);
            header->addFlexibleSpace();
            list.push_back(separator);
            gaps.push_back({separator, 8});
            list.push_back(header);
            gaps.push_back({header, 10});
            // Assigning replaces what an earlier build left under the same key, so updateGroup
            // works on the newest rows and button.
            groupRows[key] = members;
            groupButtons[key] = button;
            keys.push_back(key);
        }
        for (const QPointer<QWidget>& member : members)
            list.push_back(member);
    }
    StackView* body = stack(list, true, 12);
    inspector_look::fillWidth(body);
    for (const Gap& gap : gaps)
        body->setCustomSpacing(gap.spacing, gap.after);
    // This has to follow the stack call: updateGroup may call setHidden(false), and Qt would open
    // a row that has no parent yet as a window of its own.
    for (const std::string& key : keys)
        updateGroup(key);
    return body;
}

QPushButton* AppDelegate::groupTitle(const QString& title, const std::string& key)
{
    auto* button = new QPushButton(title);
    button->setFlat(true);
    button->setFont(platform::ui::systemFont(13));
    // The object name carries the group's key, and toggleGroup reads it back from there. Changing
    // it would break the link to the rows and to the stored state.
    button->setObjectName(QString::fromStdString(key));
    button->setToolTip("Show or hide " + title);
    button->setAccessibleName(title);
    button->setStyleSheet("text-align: left; border: none; padding: 0;");
    inspector_look::setTextColor(button, platform::ui::calibratedWhite(0.82));
    QPointer<AppDelegate> weak(this);
    QObject::connect(button, &QPushButton::clicked, this, [weak, button] {
        if (weak)
            weak->toggleGroup(button);
    });
    return button;
}

// Applies the stored fold state to a group's rows and button. A key that is not registered, or a
// widget already destroyed, is passed over.
void AppDelegate::updateGroup(const std::string& key)
{
    const bool folded = inspector::isFolded(closedGroups(), key);
    if (const auto rows = groupRows.find(key); rows != groupRows.end())
        for (const QPointer<QWidget>& row : rows->second)
            if (row)
                row->setHidden(folded);
    if (const auto found = groupButtons.find(key); found != groupButtons.end() && found->second) {
        QPushButton* button = found->second;
        const char* symbol = folded ? "chevron.right" : "chevron.down";
        button->setIcon(QIcon(platform::ui::symbolPixmap(symbol, 10, platform::ui::calibratedWhite(0.6))));
        button->setProperty("symbol", symbol);
        // The title is rebuilt from the key rather than from the button's present text, so the two
        // leading spaces do not pile up with each call.
        button->setText("  " + QString::fromStdString(inspector::groupTitle(key)));
    }
}

void AppDelegate::toggleGroup(QPushButton* sender)
{
    if (!sender || sender->objectName().isEmpty())
        return;
    const std::string key = sender->objectName().toStdString();
    // The new state is stored first because updateGroup reads it back from the defaults; in the
    // other order the group would keep its old look until the next update.
    storeClosedGroups(inspector::toggled(closedGroups(), key));
    updateGroup(key);
}

QWidget* AppDelegate::sectionHeader(const char* symbol, const QString& title)
{
    auto* box = new QWidget;
    box->setFixedSize(26, 24);
    auto* icon = new QLabel(box);
    icon->setFixedSize(17, 17);
    // Centres the icon with whole-number division: 9 / 2 gives 4 from the left and 7 / 2 gives 3
    // from the top.
    icon->move((26 - 17) / 2, (24 - 17) / 2);
    icon->setPixmap(platform::ui::symbolPixmap(symbol, 14, platform::ui::calibratedWhite(0.85)));
    icon->setScaledContents(false);
    icon->setAlignment(Qt::AlignCenter);
    icon->setAccessibleName(title);
    QLabel* name = elidedLabel(title, 13, platform::ui::calibratedWhite(0.86));
    StackView* header = stack({box, name}, false, 10);
    header->addFlexibleSpace();
    return header;
}

QWidget* AppDelegate::darkPanel(QWidget* content)
{
    auto* panel = new QWidget;
    inspector_look::paintBackground(panel, platform::ui::calibratedWhite(0.07), 5);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(14, 14, 14, 12);
    layout->addWidget(content);
    // The stretch takes up spare height, so the content stays at the top when the panel is taller
    // than it needs.
    layout->addStretch(1);
    panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    return panel;
}

std::function<void(ResettableSlider*)> AppDelegate::rowReset(double neutral, ControlAction action)
{
    QPointer<AppDelegate> weak(this);
    return [weak, neutral, action](ResettableSlider* slider) {
        if (!weak)
            return;
        // The value is set before the action runs, because the action gets the slider as its
        // sender and reads the value from it, as it does after a drag.
        slider->setDoubleValue(neutral);
        ((*weak).*action)(slider);
    };
}

// The tool's name is kept as a bare pointer, so it must outlive the returned function, as a string
// literal does. The body is kept and can run at each reset.
std::function<void()> AppDelegate::toolReset(const char* tool, std::function<void(Grade&)> body)
{
    QPointer<AppDelegate> weak(this);
    return [weak, tool, body = std::move(body)] {
        if (weak)
            weak->editTool(tool, body);
    };
}
