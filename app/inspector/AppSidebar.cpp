// The inspector side panel: header with the flow buttons, the flow label, the three tabs and their
// panels (tool Library, Settings stack of sections, Log), all in one scroll view.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

#include "app/controls/PrimariesPanel.hpp"
#include "app/flow/FlowPanelText.hpp"
#include "app/inspector/CstControls.hpp"
#include "app/inspector/InspectorLook.hpp"
#include "app/inspector/ToolLibrary.hpp"
#include "app/library/LibraryRow.hpp"
#include "app/shell/App.hpp"
#include "platform/ui/Colors.hpp"
#include "platform/ui/Fonts.hpp"
#include "platform/ui/Symbols.hpp"

namespace {

// Creates the inspector's side panel once and later shows or hides its sections. makeSidebar fills
// and wires controls that mostly exist already as members, builds the sections through
// collapsibleSection and the make functions, and stacks the three tab panels in one scrolling
// document. User actions leave through delegate handlers such as changeControls or through
// flowEditor. showSections then decides from the selected flow and the current grading page which
// sections and separators are seen, so a section added to the stack needs an entry there too.
constexpr double kButtonWhite = 0.88;

QColor tertiaryLabelColor() { return platform::ui::calibratedWhite(1, 0.3); }

void fillPopup(QComboBox* popup, const std::vector<QString>& titles)
{
    for (const QString& title : titles)
        popup->addItem(title);
}

// Lists an enum's stored names in the order of allCases, so an item's position in the pop-up
// equals the value's position in that list.
template<class E> std::vector<QString> declared()
{
    std::vector<QString> titles;
    for (E value : json::allCases<E>())
        titles.push_back(QString::fromUtf8(json::storedName(value)));
    return titles;
}

void describe(QWidget* view, const QString& label, const QString& tip)
{
    view->setAccessibleName(label);
    view->setToolTip(tip);
}

// An unbordered symbol button of the header: `points` high symbol, tinted white 0.88.
void symbolButton(QPushButton* button, const char* symbol, const QString& title, int width, int height)
{
    button->setFlat(true);
    button->setIcon(QIcon(platform::ui::symbolPixmap(symbol, 13, platform::ui::calibratedWhite(kButtonWhite))));
    button->setProperty("symbol", symbol);
    describe(button, title, title);
    button->setFixedSize(width, height);
}

// A vertical stack of the views in a plain container with corner radius 4; its first child is
// that stack.
QWidget* group(const std::vector<QWidget*>& views)
{
    // The caller gets the plain container, not the stack, so later changes to the spacing go
    // through groupStack.
    auto* container = new QWidget;
    StackView* column = stack(views, true, 5);
    inspector_look::fillWidth(column);
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(column);
    return container;
}

StackView* groupStack(QWidget* container)
{
    // Looks at direct children only, so a stack nested deeper in the views is not taken for the
    // group's own. It relies on group() having put its column there, which the layout does by
    // reparenting it to the container.
    return container->findChild<StackView*>(QString(), Qt::FindDirectChildrenOnly);
}

// The black template a library row tints; none when the symbol is missing.
std::optional<QImage> libraryImage(const inspector::ToolLibraryEntry& entry)
{
    // An entry without a symbol name falls back to the Primaries icon.
    const QPixmap picture = entry.symbol ? platform::ui::symbolPixmap(entry.symbol, 14, Qt::black)
                                         : PrimariesPanel::logIcon().pixmap(20, 20);
    return picture.isNull() ? std::nullopt : std::optional(picture.toImage());
}

} // namespace

QLabel* AppDelegate::fieldCaption(const QString& text)
{
    // Captions stay whole: the control beside them gives way.
    return label(text, 12, platform::ui::calibratedWhite(inspector_look::kLabelWhite));
}

void AppDelegate::openLibraryItem(const std::string& payload)
{
    // With no valid selection a flow is made first, and selectedFlow is read only after that, so
    // opening a tool works on an empty graph as well.
    if (!flowEditor().validFlow(selectedFlow))
        newFlow();
    addLibraryItem(payload, selectedFlow);
}

QWidget* AppDelegate::makeSidebar()
{
    // 1-3. The transform pop-ups and switches.
    fillPopup(gamma, inspector::transferTitles());
    // Input and output take their titles from the same lists, so equal positions mean the same
    // transfer curve, and likewise the same gamut.
    fillPopup(outputTransfer, inspector::transferTitles());
    fillPopup(gamut, inspector::gamutTitles());
    fillPopup(outputGamut, inspector::gamutTitles());
    fillPopup(workingSpace, declared<WorkingSpace>());
    fillPopup(highlightMapping, declared<ToneMapping>());
    fillPopup(gamutMapping, declared<GamutMapping>());
    // activated is emitted for a choice by the user and not for setCurrentIndex, so filling these
    // pop-ups from stored settings does not come back as an edit.
    for (QComboBox* popup : {gamma.get(), gamut.get(), workingSpace.get(), outputGamut.get(), outputTransfer.get(),
                             highlightMapping.get(), gamutMapping.get()})
        QObject::connect(popup, &QComboBox::activated, this, [this, popup] { changeControls(popup); });
    QObject::connect(forwardOOTF.get(), &QCheckBox::clicked, this, [this] { changeControls(forwardOOTF); });
    // The shell places the two comparison switches; "Show Original" it also wires itself.
    QObject::connect(before.get(), &QCheckBox::clicked, this, [this] { toggleBefore(); });
    describe(gamut, "Input Color Space", "Input Color Space: the camera's gamut (Apple Log 2, S-Gamut3, Rec.2020…)");
    describe(gamma, "Input Gamma", "Input Gamma: the camera's log curve");
    describe(outputGamut, "Output Color Space", "Output Color Space");
    describe(outputTransfer, "Output Gamma", "Output Gamma: Gamma 2.4 for Rec.709 video, sRGB for the web");
    describe(highlightMapping, "Tone Mapping",
             "Tone Mapping: Quorin Pro (smooth highlight roll-off), Soft Shoulder, or None");
    describe(workingSpace, "Working Space", "Working color space between the CSTs");
    gamutMapping->setToolTip("Saturation Compression (knee 0.90, max 1.00), with Quorin Pro tone mapping into Rec.709");
    forwardOOTF->setToolTip("Scene to Display (OOTF, ITU BT.709 / BT.1886): scene light to display light with the "
                            "Rec.709 camera curve");

    // 4. The flow label.
    flowLabel->setPlaceholderText("Add Flow Label");
    describe(flowLabel, "Flow Label", "The selected flow's name, shown under it in the Flow Panel");
    flowLabel->setFrame(false);
    QObject::connect(flowLabel.get(), &QLineEdit::editingFinished, this, [this] {
        // Return emits editingFinished, and the clearFocus below makes the field emit it once
        // more. The modified flag lets the rename run only for text the user has changed, and just
        // once for it.
        if (flowLabel->isModified()) {
            // Cleared before the rename, so a repeated signal during it finds nothing left to do.
            flowLabel->setModified(false);
            flowEditor().renameFlow(flowLabel->text().toStdString());
        }
        // Return ends the editing as leaving the field does.
        if (flowLabel->hasFocus())
            flowLabel->clearFocus();
    });

    // 5-12. The transform groups.
    auto* swap = new QPushButton;
    symbolButton(swap, "arrow.2.squarepath", "Swap input and output", 28, 26);
    QObject::connect(swap, &QPushButton::clicked, this, [this] { swapCST(); });
    QLabel* advancedCaption = label("Advanced", 12);
    QWidget* advanced = group(
        {fieldCaption("Tone Mapping"), highlightMapping, fieldCaption("Gamut Mapping"), gamutMapping, forwardOOTF});
    // Views in a group are 5 apart; the wider 11 sets the check box off from the pop-up above it.
    // The input group does the same before its own check box.
    groupStack(advanced)->setCustomSpacing(11, gamutMapping);
    advancedViews = {advancedCaption, advanced};
    QObject::connect(autoGamut.get(), &QCheckBox::clicked, this, [this] { toggleAutoGamut(); });
    // Setting the state by code emits no clicked, so this does not run toggleAutoGamut.
    autoGamut->setChecked(autoGamutOn());
    autoGamut->setFont(platform::ui::systemFont(11));
    autoGamut->setToolTip("On: picking a camera gamma also picks its color space (N-Log → Rec.2020, S-Log3 → "
                          "S-Gamut3.Cine…), for input and output. Off: the color space stays as you set it.");
    QWidget* input = group({fieldCaption("Input Color Space"), gamut, fieldCaption("Input Gamma"), gamma, autoGamut});
    groupStack(input)->setCustomSpacing(11, gamma);
    StackView* swapRow = stack({}, false, 0);
    // The flexible space comes first and pushes the swap button to the right edge, between the
    // input and output groups.
    swapRow->addFlexibleSpace();
    swapRow->addView(swap);
    QWidget* output =
        group({fieldCaption("Output Color Space"), outputGamut, fieldCaption("Output Gamma"), outputTransfer});
    StackView* cstBody = stack({input, swapRow, output, advancedCaption, advanced}, true, 8);
    inspector_look::fillWidth(cstBody);
    // Twice the normal gap of 8 separates the output group from the advanced controls.
    cstBody->setCustomSpacing(16, output);

    // 13-14. The transform section, the first of the Settings stack.
    inputControls = collapsibleSection("arrow.right.to.line", "Color Space Transform", cstBody,
                                       {Flow::input, Flow::output}, [](Grade& grade) { grade.cst.reset(); });
    // Created empty here, it only holds its place in the Settings stack; the output pop-ups sit in
    // the transform section above.
    outputControls = stack({}, true, 7);

    // 15. The tool Library.
    StackView* libraryRows = stack({}, true, 2);
    QPointer<AppDelegate> weak(this);
    for (const inspector::ToolLibraryEntry& entry : inspector::toolLibrary()) {
        auto* row = new LibraryRow(entry.title, libraryImage(entry), QString::fromStdString(entry.payload), true);
        // The payload is copied into the callback, so the row does not depend on the library
        // entry, and the weak pointer makes a late call harmless once the delegate is gone.
        row->open = [weak, payload = entry.payload] {
            if (weak)
                weak->openLibraryItem(payload);
        };
        libraryRows->addView(row);
    }
    inspector_look::fillWidth(libraryRows);
    QLabel* hint = label("Drag an item onto a Flow to add it", 11, tertiaryLabelColor());
    // The hint sits 14 from the panel's edge, the rows 6.
    hint->setContentsMargins(8, 0, 0, 0);
    auto* libraryPanel = new QWidget;
    inspector_look::paintBackground(libraryPanel, platform::ui::calibratedWhite(0.07), 5);
    auto* libraryLayout = new QVBoxLayout(libraryPanel);
    libraryLayout->setContentsMargins(6, 10, 6, 12);
    libraryLayout->addWidget(libraryRows);
    // The stretch keeps the hint at the panel's bottom when there is room, and the fixed 16 below
    // keeps it off the rows when there is none.
    libraryLayout->addStretch(1);
    libraryLayout->addSpacing(16);
    libraryLayout->addWidget(hint);
    library = libraryPanel;

    // 16-17. The header row.
    symbolButton(enableFlowButton, "diamond.fill", "Disable Flow", 24, 22);
    symbolButton(resetFlowButton, "arrow.counterclockwise", "Reset Flow Grade", 24, 22);
    symbolButton(deleteFlowButton, "trash", "Delete Flow", 24, 22);
    // Replaces the icon that symbolButton has just set at white 0.88 with a dimmer one, so the
    // order of the two calls matters.
    deleteFlowButton->setIcon(QIcon(platform::ui::symbolPixmap("trash", 13, platform::ui::calibratedWhite(0.45))));
    QObject::connect(enableFlowButton.get(), &QPushButton::clicked, this,
                     [this] { flowEditor().toggleSelectedFlow(); });
    QObject::connect(resetFlowButton.get(), &QPushButton::clicked, this, [this] {
        // resetNode is given an index, so the selection is checked first; the calls behind the
        // other two buttons take none.
        if (flowEditor().validFlow(selectedFlow))
            flowEditor().resetNode(selectedFlow);
    });
    QObject::connect(deleteFlowButton.get(), &QPushButton::clicked, this,
                     [this] { flowEditor().deleteSelectedNode(); });
    StackView* header = stack({inspectorTitle}, false, 6);
    header->addFlexibleSpace();
    for (QWidget* button : {enableFlowButton.get(), resetFlowButton.get(), deleteFlowButton.get()})
        header->addView(button);

    // 18. The tab buttons.
    const std::pair<QPushButton*, const char*> tabs[] = {
        {libraryTab, "Library: the tools; drag one onto a flow or double-click it"},
        {settingsTab, "Settings: the selected flow's CST, Basic Adjustments and Custom LUT"},
        {logTab, "Log: what changed on the selected flow"}};
    StackView* tabRow = stack({}, false, 0);
    // The position in the array is the tab's number, 0 for Library, 1 for Settings and 2 for Log,
    // and showInspectorTab receives the same number.
    for (int tag = 0; tag < 3; ++tag) {
        QPushButton* tab = tabs[tag].first;
        tab->setFlat(true);
        // The three share the row equally, however narrow the panel.
        tab->setMinimumWidth(0);
        // Ignored takes the title's width out of the reckoning, so the equal stretch given to
        // addWidget alone divides the row.
        tab->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        inspector::setTag(tab, tag);
        tab->setToolTip(tabs[tag].second);
        QObject::connect(tab, &QPushButton::clicked, this, [this, tag] { showInspectorTab(tag); });
        // Added through the box layout and not with addView, because the stretch factor is needed
        // here.
        tabRow->boxLayout()->addWidget(tab, 1);
    }

    // 19-20. The sections and the Settings stack.
    basicSection = makeBasicSection();
    // Sections get their registry tags in the order in which collapsibleSection is called, not
    // from their place in the stack below.
    lutSection = makeLUTSection();
    history->setFont(platform::ui::systemFont(11));
    sharpenSection = makeSharpenSection();
    midGraySection = makeMidGraySection();
    skinSection = makeSkinSection();
    falseColorSection = makeFalseColorSection();
    noiseSection = makeNoiseSection();
    matteSection = makeMatteSection();
    std::vector<QWidget*> settings{
        inputControls,       outputControls,    sectionSeparator, basicSection,   lutSeparator,   lutSection,
        sharpenSeparator,    sharpenSection,    midGraySeparator, midGraySection, skinSeparator,  skinSection,
        falseColorSeparator, falseColorSection, noiseSeparator,   noiseSection,   matteSeparator, matteSection};
    // Each separator stands directly before the section it introduces, and showSections switches
    // the two as a pair, so a hidden section leaves no stray line.
    nodeSettings = stack(settings, true, 18);
    inspector_look::fillWidth(nodeSettings);

    // 21-22. The panels and the main stack.
    settingsPanel = darkPanel(nodeSettings);
    logPanel = darkPanel(history);
    // The three tab panels share one stack, and changing tabs is a matter of visibility. They all
    // have to exist before the first showInspectorTab call below.
    StackView* main = stack({header, flowLabel, tabRow, library, settingsPanel, logPanel}, true, 12);
    inspector_look::fillWidth(main);
    main->setCustomSpacing(8, tabRow);

    // 23. The Library shows first.
    showInspectorTab(0);

    // 24. The scroll view over the document.
    auto* document = new QWidget;
    document->setObjectName("FlowDocument");
    // As wide as the column shows, scroll bar or not: what is wider gives way inside it.
    document->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    inspector_look::paintBackground(document, platform::ui::calibratedWhite(0.11), 0);
    auto* documentLayout = new QVBoxLayout(document);
    documentLayout->setContentsMargins(14, 12, 14, 0);
    documentLayout->addWidget(main);
    // Keeps the content at the top when the panel is taller than it needs.
    documentLayout->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // There is no sideways scrolling: the resizable document follows the viewport's width, and its
    // ignored width hint keeps wide content from forcing it broader.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    // The scroll area takes ownership of the document, and through it of the views inside.
    scroll->setWidget(document);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setObjectName("makeSidebar");
    return scroll;
}

void AppDelegate::showSections()
{
    // Until makeSidebar has built the Settings stack there is nothing to show or hide.
    if (!nodeSettings)
        return;
    // Held in a local vector because the call below gets a pointer to one of its elements.
    const std::vector<Flow> list = flows();
    // A selection of -1 or one past the end passes null to sectionVisibility, as if no flow were
    // selected.
    const bool valid = selectedFlow >= 0 && selectedFlow < int(list.size());
    // Without grading tabs the segment is -1, which matches no page.
    const int segment = gradingTabs ? gradingTabs->currentIndex() : -1;
    const flow_panel::SectionVisibility v = flow_panel::sectionVisibility(
        valid ? &list[std::size_t(selectedFlow)] : nullptr, selectedCST().has_value(), segment);
    // The rows have to stand in the index order that sectionVisibility uses for shown and
    // separator, since they are matched by position alone. The transform section heads the stack
    // and has no separator.
    const std::pair<QWidget*, QWidget*> sections[flow_panel::sectionCount] = {{inputControls, nullptr},
                                                                              {basicSection, sectionSeparator},
                                                                              {lutSection, lutSeparator},
                                                                              {sharpenSection, sharpenSeparator},
                                                                              {midGraySection, midGraySeparator},
                                                                              {skinSection, skinSeparator},
                                                                              {falseColorSection, falseColorSeparator},
                                                                              {noiseSection, noiseSeparator},
                                                                              {matteSection, matteSeparator}};
    for (int s = 0; s < flow_panel::sectionCount; ++s) {
        // A section that was never created is passed over, so the table may hold null pointers.
        if (sections[s].first)
            sections[s].first->setVisible(v.shown[s]);
        // The separator also needs its section to exist; otherwise a line would stand above
        // nothing.
        if (sections[s].second)
            sections[s].second->setVisible(v.separator[s] && sections[s].first);
    }
}
