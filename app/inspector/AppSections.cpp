// The collapsible sections of the inspector's Settings stack: header, fold arrow, reset and remove
// buttons, and the registries the buttons' tags index.

#include <QPushButton>
#include <algorithm>

#include "app/inspector/InspectorLook.hpp"
#include "app/inspector/ToolGroups.hpp"
#include "app/shell/App.hpp"
#include "platform/ui/Colors.hpp"
#include "platform/ui/Symbols.hpp"

namespace {

// Assembles foldable sections and routes the clicks on their header buttons. collapsibleSection
// appends the body, the optional reset and the optional removal to separate registries and tags
// each button with the index its entry is about to get, so a click handler needs nothing but the
// tag. The registries count independently: a section without a reset uses up no reset index.
// Entries therefore have to keep their positions as long as the buttons live. Folding changes only
// the view, while resetting and removing need a valid selected flow.
QPushButton* headerButton(const char* symbol, const QString& text, int tag)
{
    auto* button = new QPushButton;
    button->setFlat(true);
    button->setIcon(QIcon(platform::ui::symbolPixmap(symbol, 12, platform::ui::calibratedWhite(0.55))));
    button->setToolTip(text);
    button->setAccessibleName(text);
    button->setFixedSize(18, 18);
    inspector::setTag(button, tag);
    return button;
}

} // namespace

StackView* AppDelegate::collapsibleSection(const char* icon, const QString& title, QWidget* body,
                                           const std::vector<std::string>& tools, std::function<void(Grade&)> clear,
                                           std::function<void()> reset)
{
    // The cast is unchecked and relies on sectionHeader building a StackView, although its
    // declared result is converted here.
    auto* header = static_cast<StackView*>(sectionHeader(icon, title));
    auto* arrow = new QPushButton;
    arrow->setFlat(true);
    arrow->setFixedWidth(12);
    // The size before the append is the index the body gets further down: with two sections
    // registered, this arrow is tagged 2. Nothing may append to sectionBodies in between.
    inspector::setTag(arrow, int(sectionBodies.size()));
    QObject::connect(arrow, &QPushButton::clicked, this, [this, arrow] { toggleSection(arrow); });
    header->boxLayout()->insertWidget(0, arrow, 0, Qt::AlignVCenter);
    header->setCustomSpacing(6, arrow);
    // The title and the flexible space keep 2 points to the buttons that follow.
    header->boxLayout()->addSpacing(2 - int(header->spacing()));

    if (reset) {
        const QString text = "Reset " + title + ": every control back to its original value";
        // The tag is taken before the push, for the same reason as the arrow's, but it counts
        // resets and may differ from the section's body index.
        QPushButton* button = headerButton("arrow.counterclockwise", text, int(sectionResets.size()));
        QObject::connect(button, &QPushButton::clicked, this, [this, button] { resetSection(button); });
        sectionResets.push_back(std::move(reset));
        header->addView(button);
        header->setCustomSpacing(14, button);
    }
    // An empty tool list means the section cannot be removed: it gets no trash button and no entry
    // in sectionRemovals.
    if (!tools.empty()) {
        const QString text = "Remove " + title + " from this flow";
        QPushButton* button = headerButton("trash", text, int(sectionRemovals.size()));
        QObject::connect(button, &QPushButton::clicked, this, [this, button] { removeSection(button); });
        sectionRemovals.push_back({title.toStdString(), tools, std::move(clear)});
        header->addView(button);
    }
    sectionBodies.emplace_back(body);
    sectionArrows.emplace_back(arrow);

    StackView* section = stack({header, body}, true, 12);
    inspector_look::fillWidth(section);
    // Once in the stack the body counts as shown: a view without a parent reads as hidden.
    styleSectionArrow(arrow, title);
    return section;
}

void AppDelegate::styleSectionArrow(QPushButton* arrow, const std::optional<QString>& title)
{
    const int tag = inspector::tagOf(arrow);
    if (tag < 0 || tag >= int(sectionBodies.size()) || !sectionBodies[std::size_t(tag)])
        return;
    // isHidden reports the body's own flag. isVisible would also be false while a parent is
    // hidden, and an open section on another tab would read as collapsed.
    const bool collapsed = sectionBodies[std::size_t(tag)]->isHidden();
    const char* symbol = collapsed ? "arrowtriangle.right.fill" : "arrowtriangle.down.fill";
    arrow->setIcon(QIcon(platform::ui::symbolPixmap(symbol, 10, platform::ui::calibratedWhite(0.55))));
    arrow->setProperty("symbol", symbol);
    // Without a title the name is recovered from the tooltip that the previous call wrote, so the
    // first call for an arrow has to pass one.
    const std::string name = title ? title->toStdString() : inspector::arrowName(arrow->toolTip().toStdString());
    const QString tip = QString::fromStdString(inspector::arrowTip(collapsed, name));
    arrow->setToolTip(tip);
    arrow->setAccessibleName(tip);
}

void AppDelegate::toggleSection(QPushButton* sender)
{
    const int tag = inspector::tagOf(sender);
    if (tag < 0 || tag >= int(sectionBodies.size()) || !sectionBodies[std::size_t(tag)])
        return;
    QWidget* body = sectionBodies[std::size_t(tag)];
    body->setHidden(!body->isHidden());
    // Restyled after the flip, because the symbol and the tooltip are derived from the body's new
    // state.
    styleSectionArrow(sender, std::nullopt);
}

void AppDelegate::resetSection(QPushButton* sender)
{
    const int tag = inspector::tagOf(sender);
    if (tag < 0 || tag >= int(sectionResets.size()) || !flowEditor().validFlow(selectedFlow))
        return;
    sectionResets[std::size_t(tag)]();
}

void AppDelegate::removeSection(QPushButton* sender)
{
    const int tag = inspector::tagOf(sender);
    if (tag < 0 || tag >= int(sectionRemovals.size()) || !flowEditor().validFlow(selectedFlow))
        return;
    // A copy, so the edit holds no reference into the registry while it runs.
    const app_state::SectionRemoval removal = sectionRemovals[std::size_t(tag)];
    editSelectedFlow([&removal](Flow& flow) {
        // Every listed tool goes, however often it occurs. For the transform section, a flow
        // holding input, sharpen and output keeps just sharpen.
        std::erase_if(flow.tools, [&removal](const std::string& tool) {
            return std::find(removal.tools.begin(), removal.tools.end(), tool) != removal.tools.end();
        });
        // The settings are dropped in the same edit as the tools, so they do not stay behind
        // without them.
        if (removal.clear)
            removal.clear(flow.settings);
    });
}

void AppDelegate::editSelectedFlow(const std::function<void(Flow&)>& change)
{
    if (!flowEditor().validFlow(selectedFlow))
        return;
    const int index = selectedFlow;
    editGraph([&change, index](Grade& grade) {
        // The index is checked again against the grade handed to the edit, whose flow list may be
        // absent or shorter; in that case the grade is left as it is.
        if (grade.flows && index >= 0 && index < int(grade.flows->size()))
            change((*grade.flows)[std::size_t(index)]);
    });
}
