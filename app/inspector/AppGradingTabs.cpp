// The grading tabs under the player: the curve, hue-curve and advanced white-balance pages, the
// width rule their rows share with the scopes, the tab switch and the hue-curve sync.

#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "app/controls/ToolTitle.hpp"
#include "app/inspector/BalanceStorage.hpp"
#include "app/inspector/HueCurveStorage.hpp"
#include "app/inspector/HueSwatches.hpp"
#include "app/inspector/PaletteButtons.hpp"
#include "app/inspector/PanelValues.hpp"
#include "app/inspector/WhitePickers.hpp"
#include "app/shell/App.hpp"
#include "core/model/CorrectionStage.hpp"
#include "platform/ui/Colors.hpp"
#include "platform/ui/Fonts.hpp"

namespace {

// Segment numbers index both the tool selector and the grading tabs. 3 and 5 are also written out
// in ToolRoute::of(), and 1 and 2 follow the order of flow_tools::barStages(), so renumbering a
// page means changing those places too.
constexpr int kCurvesSegment = 1;
constexpr int kHueCurvesSegment = 2;
constexpr int kShapeMaskSegment = 5;
constexpr int kQualifierSegment = 3;
constexpr int kSettingsTab = 1;
constexpr double kEditorMinimumHeight = 150;
constexpr QSize kResetSize{26, 24};

// Takes up the spare height at the foot of a side column, which keeps the buttons above it packed
// at the top.
QWidget* spacer()
{
    auto* view = new QWidget;
    view->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    return view;
}

// The reset pair beside a curve editor.
std::pair<QPushButton*, QPushButton*> resetButtons(const QString& one, const QString& all)
{
    return {
        paletteButton("arrow.counterclockwise.circle", 17, platform::ui::secondaryLabelColor(), one, kResetSize),
        paletteButton("arrow.counterclockwise.circle.fill", 17, platform::ui::calibratedWhite(0.92), all, kResetSize)};
}

// The column of buttons beside an editor, centred across and ending in a spacer.
StackView* sideColumn(const std::vector<QWidget*>& views)
{
    StackView* column = stack({}, true, 6);
    for (QWidget* view : views) {
        column->addView(view);
        column->boxLayout()->setAlignment(view, Qt::AlignHCenter);
    }
    column->addView(spacer());
    column->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return column;
}

// An editor with the controls under it on the left and its side column on the right, top-aligned.
StackView* curveRow(QWidget* editor, QWidget* under, QWidget* side)
{
    StackView* left = stack({editor, under}, true, 9);
    // An empty alignment makes a box layout stretch the widget over its whole cell. With an
    // alignment set, the editor would stay at its size hint and the stretch factor would only
    // enlarge the space around it.
    left->boxLayout()->setAlignment(editor, Qt::Alignment());
    left->boxLayout()->setAlignment(under, Qt::Alignment());
    left->boxLayout()->setStretchFactor(editor, 1);
    StackView* row = stack({left, side}, false, 8);
    row->boxLayout()->setAlignment(left, Qt::Alignment());
    row->boxLayout()->setAlignment(side, Qt::Alignment());
    row->boxLayout()->setStretchFactor(left, 1);
    editor->setMinimumHeight(int(kEditorMinimumHeight));
    editor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return row;
}

// Climbs from the view's parent, so the view itself is not considered. A null view or one outside
// any scroll area gives null, which the caller must check.
QScrollArea* enclosingScrollArea(QWidget* view)
{
    for (QWidget* up = view ? view->parentWidget() : nullptr; up; up = up->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(up))
            return area;
    return nullptr;
}

} // namespace

// Builds the page for one segment. An unknown number gives a blank widget rather than null, so the
// caller has a page to insert in every case.
QWidget* AppDelegate::makeGradingPage(int segment)
{
    switch (segment) {
    case 0: return makeWheels();
    case kCurvesSegment: return makeCurveControls();
    case kHueCurvesSegment: return makeHueCurveControls();
    case white_pickers::kAdvancedSegment: return makeAdvancedBalance();
    case kQualifierSegment: return makeQualifierPalette();
    case kShapeMaskSegment: return makeMaskWindow();
    default: return new QWidget;
    }
}

// Each rule starts with the current floating state and is kept in paletteWidths, so that
// applyPaletteWidths() can pass on later changes.
void AppDelegate::halfWidthWhenScopesFloat(QWidget* view, QWidget* container)
{
    paletteWidths.emplace_back(new PaletteWidthRule(view, container, scopesAreFloating));
}

QWidget* AppDelegate::halfWidthPage(QWidget* view)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(view);
    halfWidthWhenScopesFloat(view, page);
    return page;
}

// Call this after scopesAreFloating changes, since the rules receive the value and do not watch
// the flag. The pointers are guarded, so rules deleted since they were registered are skipped.
void AppDelegate::applyPaletteWidths()
{
    for (const QPointer<PaletteWidthRule>& rule : paletteWidths)
        if (rule)
            rule->setFloating(scopesAreFloating);
}

// Wires up curve widgets that already exist as members, arranges them and ends with syncCurve(),
// which fills them from the selected flow. User changes take the way back through
// changeCurveIntensity() and setCurve().
QWidget* AppDelegate::makeCurveControls()
{
    QPointer<AppDelegate> weak(this);
    curveChannels->setSelectedSegment(0);
    curveChannels->action = [weak] {
        if (weak)
            weak->syncCurve();
    };
    curveChannels->setAccessibleName(QStringLiteral("Curve Channel"));
    const std::vector<CurveChannel> channels = json::allCases<CurveChannel>();
    // The index pairs each tooltip with a segment in allCases order, the same order curveChannel()
    // uses to turn a segment into a channel.
    for (std::size_t i = 0; i < channels.size(); ++i)
        curveChannels->setToolTip(QString::fromStdString(toolTitle(json::storedName(channels[i]))), int(i));

    curveIntensity->action = [weak] {
        if (weak)
            weak->changeCurveIntensity();
    };
    curveIntensity->setTracking(true);
    curveIntensity->setToolTip(QStringLiteral("Curve Intensity: how strongly the curves apply"));
    curveIntensity->setAccessibleName(QStringLiteral("Curve Intensity"));
    curveIntensity->setFixedWidth(100);
    curveIntensityValue->setFont(platform::ui::monospacedDigitFont(11));
    QPalette readOut = curveIntensityValue->palette();
    readOut.setColor(QPalette::WindowText, platform::ui::secondaryLabelColor());
    curveIntensityValue->setPalette(readOut);
    curveIntensityValue->setFixedWidth(28);

    // The editor hands over a whole curve, not a difference, so storing one drawn over an outdated
    // base could overwrite a newer value. The check against shownCurve stands before the store for
    // that reason.
    curveView->changed = [weak](const ToneCurve& curve) {
        if (!weak)
            return;
        if (weak->buildsOnTheFlow(weak->shownCurve,
                                  panel_values::curve(weak->selectedSettings(), weak->curveChannel())))
            weak->setCurve(curve);
    };
    auto [reset, resetAll] =
        resetButtons(QStringLiteral("Reset this channel's curve"), QStringLiteral("Reset All curves"));
    connect(reset, &QPushButton::clicked, this, [this] { resetCurve(); });
    connect(resetAll, &QPushButton::clicked, this, [this] { resetAllCurves(); });

    StackView* intensityRow = stack({}, false, 8);
    intensityRow->addFlexibleSpace();
    for (QWidget* view : std::initializer_list<QWidget*>{label(QStringLiteral("Intensity"), 11), curveIntensity.get(),
                                                         curveIntensityValue.get()})
        intensityRow->addView(view);
    intensityRow->setFixedHeight(22);

    tintSymbol(curveLink, "link", 13, platform::ui::calibratedWhite(0.92));
    curveLink->setFlat(true);
    curveLink->setCheckable(true);
    curveLink->setAccessibleName(QStringLiteral("Link Y R G B curves"));
    curveLink->setFixedSize(26, 20);
    connect(curveLink.get(), &QPushButton::clicked, this, [this] { toggleCurveLink(); });

    StackView* side = sideColumn({curveLink.get(), curveChannels.get(), reset, resetAll});
    StackView* row = curveRow(curveView, intensityRow, side);
    curveView->setToolTip(QStringLiteral("Click to add a point, drag to adjust (end points too, to crush blacks or "
                                         "clip whites), right-click or Option-click to remove."));
    StackView* page = stack({row}, true, 9);
    halfWidthWhenScopesFloat(row, page);
    // Comes last, once the controls are set up, and also gives shownCurve its first value, which
    // the handlers above need for their comparison.
    syncCurve();
    return page;
}

// Follows the plan of the curve page, with a picker, colour swatches and two number fields below
// the editor. The final syncHueCurve() sets captions, ranges and swatch visibility for the current
// kind.
QWidget* AppDelegate::makeHueCurveControls()
{
    QPointer<AppDelegate> weak(this);
    hueModes->action = [weak] {
        if (weak)
            weak->changeHueMode();
    };
    hueModes->setAccessibleName(QStringLiteral("Hue Curve"));
    hueCurveView->changed = [weak](const HueCurve& curve) {
        if (!weak)
            return;
        // Same guard as on the curve page, but the flow's curve is looked up for the kind selected
        // at the moment of the change.
        if (weak->buildsOnTheFlow(weak->shownHueCurve,
                                  hue_storage::shown(weak->selectedSettings(), weak->selectedHueKind())))
            weak->setHueCurve(curve);
    };
    // Selecting another point changes no grade; only the number fields have to follow it.
    hueCurveView->selectionChanged = [weak] {
        if (weak)
            weak->syncHueFields();
    };
    hueCurveView->setToolTip(QStringLiteral("Click to add a point, drag to adjust, right-click or Option-click to "
                                            "remove. The colour squares add a point on that colour, with anchors on "
                                            "the colours beside it."));
    auto [reset, resetAll] = resetButtons(QStringLiteral("Reset this curve"), QStringLiteral("Reset All hue curves"));
    connect(reset, &QPushButton::clicked, this, [this] { resetHueCurve(); });
    connect(resetAll, &QPushButton::clicked, this, [this] { resetAllHueCurves(); });
    StackView* side = sideColumn({hueModes.get(), reset, resetAll});

    huePicker->setFlat(true);
    huePicker->setCheckable(true);
    huePicker->setToolTip(QStringLiteral("Eyedropper: click a colour in the player to add points for it (on Lum vs "
                                         "Sat, for its brightness)"));
    huePicker->setAccessibleName(QStringLiteral("Pick a colour from the image"));
    huePicker->setFixedWidth(20);
    tintPicker(huePicker, "eyedropper", 13);
    connect(huePicker.get(), &QPushButton::clicked, this, [this] { toggleHuePicker(); });
    StackView* swatchRow = stack({huePicker.get()}, false, 10);
    swatchRow->setCustomSpacing(14, huePicker);
    // Emptied before refilling so that building the page again does not leave earlier buttons in
    // the list. Each button's index is captured by value and must match its place in hueSwatches,
    // because addHueSwatch() receives nothing else.
    hueSwatchButtons.clear();
    for (std::size_t i = 0; i < hueSwatches.size(); ++i) {
        QPushButton* button = hueSwatchButton(i);
        connect(button, &QPushButton::clicked, this, [this, i] { addHueSwatch(int(i)); });
        hueSwatchButtons.emplace_back(button);
        swatchRow->addView(button);
    }
    // Created once and kept. A second relay on the same image view would report each click again,
    // and one pick would be handled twice.
    if (!playerClicks) {
        playerClicks = new ClickRelay(imageView);
        playerClicks->clicked = [weak](QPointF location) {
            if (weak)
                weak->pickFromPlayer(location);
        };
    }

    for (ScrubField* field : {hueInputField.get(), hueValueField.get()})
        styleNumberField(field, 56);
    hueInputField->action = [weak] {
        if (weak)
            weak->changeHueInput();
    };
    hueValueField->action = [weak] {
        if (weak)
            weak->changeHueValue();
    };
    StackView* fieldRow =
        stack({hueInputCaption.get(), hueInputField.get(), hueValueCaption.get(), hueValueField.get()}, false, 8);
    fieldRow->setCustomSpacing(16, hueInputField);

    // The flexible space between the two groups pushes the swatches to the left edge and the
    // number fields to the right.
    StackView* bottomRow = stack({swatchRow}, false, 8);
    bottomRow->addFlexibleSpace();
    bottomRow->addView(fieldRow);
    bottomRow->setFixedHeight(22);
    bottomRow->boxLayout()->setContentsMargins(14, 0, 0, 0);

    StackView* row = curveRow(hueCurveView, bottomRow, side);
    StackView* page = stack({row}, true, 9);
    halfWidthWhenScopesFloat(row, page);
    syncHueCurve();
    return page;
}

// Connects the advanced white-balance panel to the flow: a changed value is stored through
// editTool() under the advancedBalance stage's name, and its eyedropper goes through the shared
// coordination with advanced set to true.
QWidget* AppDelegate::makeAdvancedBalance()
{
    QPointer<AppDelegate> weak(this);
    advancedBalancePanel->changed = [weak](const AdvancedWhiteBalance& value) {
        if (!weak)
            return;
        // A value that does not build on what the flow holds is dropped before editTool() is
        // reached.
        if (!weak->buildsOnTheFlow(weak->shownBalance, panel_values::advancedBalance(weak->selectedSettings())))
            return;
        weak->editTool(json::storedName(CorrectionStage::advancedBalance),
                       [value](Grade& grade) { grade.advancedBalance = balance_storage::advanced(value); });
    };
    advancedBalancePanel->pickerChanged = [weak] {
        if (weak)
            weak->toggleWhitePicker(true);
    };
    return halfWidthPage(advancedBalancePanel);
}

// Gives none until both the selector and the tabs exist, so code that runs during construction can
// ask without checking for itself.
std::optional<int> AppDelegate::gradingSegment() const
{
    if (!toolSelector || !gradingTabs)
        return std::nullopt;
    return gradingTabs->currentIndex();
}

// Comparing an empty optional with a number is false, so this also answers false before the tabs
// are built.
bool AppDelegate::hueCurvesShown() const { return gradingSegment() == kHueCurvesSegment; }

// Brings a page to the front without the syncs that changeGradingTab() adds. A segment outside the
// selector's range leaves its selection alone, and the label is read back from the tabs' actual
// index, so it names the page really shown.
void AppDelegate::showGradingPage(int segment)
{
    if (!gradingTabs)
        return;
    if (toolSelector && segment >= 0 && segment < toolSelector->segmentCount())
        toolSelector->setSelectedSegment(segment);
    gradingTabs->setCurrentIndex(segment);
    const int shown = gradingTabs->currentIndex();
    activeGradingTool->setText(shown >= 0 ? gradingTabs->tabText(shown) : QString());
}

// The page is switched first because everything after it asks gradingSegment() or hueCurvesShown()
// which tab is in front. Run earlier, the syncs would act on the tab being left.
void AppDelegate::changeGradingTab(int segment)
{
    if (!gradingTabs)
        return;
    showGradingPage(segment);

    // The Basic Adjustments eyedropper is entered as off because it sits in the inspector, not on
    // a grading tab, so leaving a tab cannot strand it. The other two are switched off when
    // leftBehind() says their tab is gone, and the cursor is then recomputed.
    const white_pickers::State pickers{primariesPanel->whitePicker()->isChecked(), false,
                                       advancedBalancePanel->picker()->isChecked()};
    if (white_pickers::leftBehind(pickers, gradingSegment())) {
        setWhitePicker(false, false, false);
        updatePlayerPicking();
    }
    syncHueCurve();
    syncWindowOverlay();
    syncQualifier();
    // The qualifier tab also brings up the inspector's Settings, but only for a valid selected
    // flow. The refresh comes before the tab is shown so that its sections already suit that flow.
    if (gradingSegment() == kQualifierSegment && flowEditor().validFlow(selectedFlow)) {
        refreshFlow(false);
        showInspectorTab(kSettingsTab);
        QPointer<AppDelegate> weak(this);
        // A zero timer runs once control is back in the event loop, instead of scrolling in the
        // middle of the refresh. By then the delegate or the section may be gone or hidden, so
        // both are checked again.
        QTimer::singleShot(0, this, [weak] {
            if (!weak || !weak->matteSection || weak->matteSection->isHidden())
                return;
            if (QScrollArea* area = enclosingScrollArea(weak->matteSection))
                area->ensureWidgetVisible(weak->matteSection);
        });
    }
    requestRender();
}

// Brings the whole hue-curve page in line with the selected flow and kind: mode markers, editor,
// swatches, captions, field formats and the title label. It reads the grade and stores nothing.
void AppDelegate::syncHueCurve()
{
    const Grade settings = selectedSettings();
    const HueCurveKind kind = selectedHueKind();
    // Leaving the tab drops the hue eyedropper. The button is unchecked first because
    // toggleHuePicker() acts on the state it finds; it then only retints the symbol and updates
    // the cursor, and does not come back here.
    if (huePicker->isChecked() && !hueCurvesShown()) {
        huePicker->setChecked(false);
        toggleHuePicker();
    }
    hueModes->setUsed(hue_storage::used(settings));
    hueCurveView->setKind(kind);
    // Kept as the base against which the editor's changed handler checks the next edit, so it must
    // be the same curve that the editor is given.
    shownHueCurve = hue_storage::shown(settings, kind);
    hueCurveView->setCurve(shownHueCurve);
    // The swatches are shown only for periodic kinds; for the others they are hidden, not removed,
    // and return when the kind changes back.
    const bool periodic = hueCurveKind::periodic(kind);
    for (const QPointer<QPushButton>& swatch : hueSwatchButtons)
        if (swatch)
            swatch->setHidden(!periodic);

    const hue_storage::FieldFormat format = hue_storage::fieldFormat(kind);
    hueInputCaption->setText(format.inputCaption);
    hueValueCaption->setText(format.valueCaption);
    const std::pair<ScrubField*, QString> fields[] = {{hueInputField, format.inputCaption},
                                                      {hueValueField, format.valueCaption}};
    for (const auto& [field, caption] : fields) {
        field->setToolTip(caption +
                          QStringLiteral(" of the selected point: drag to change (Option for fine steps), "
                                         "click to type"));
        field->setAccessibilityLabel(caption);
    }
    // Steps, decimals and ranges depend on the kind, so they are set before syncHueFields() runs
    // at the end and updates the fields under the new format.
    hueInputField->step = format.inputStep;
    hueInputField->decimals = format.inputDecimals;
    hueInputField->range = format.inputRange;
    hueValueField->step = format.valueStep;
    hueValueField->decimals = format.valueDecimals;
    hueValueField->range = format.valueRange;
    // Extends the plain tab title set by showGradingPage() with the curve kind, so it has to run
    // after that method. On other tabs the label is left alone, since this sync runs at every tab
    // change.
    if (hueCurvesShown())
        activeGradingTool->setText(QStringLiteral("Hue Curves · ") + json::storedName(kind));
    syncHueFields();
}
