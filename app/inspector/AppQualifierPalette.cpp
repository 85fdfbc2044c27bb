// The HSL Mask page: three groups (hue, saturation, luminance) of a use toggle, a range strip and
// number fields, the Pick and Add eyedroppers, the resets, and the Highlight and Invert toggles;
// and its sync from the selected flow, which the player's own Highlight and Invert follow.

#include "app/controls/MatteToggle.hpp"
#include "app/controls/SquareToggle.hpp"
#include "app/inspector/PaletteButtons.hpp"
#include "app/inspector/PlayerMattes.hpp"
#include "app/inspector/QualifierTables.hpp"
#include "app/shell/App.hpp"
#include "platform/ui/Colors.hpp"
#include "platform/ui/NumberText.hpp"

namespace {

// Builds the qualifier page and keeps its widgets in step with the selected flow.
// makeQualifierPalette fills three registries, qualifierBoxes, qualifierRanges and
// qualifierFields, in the order of qualifier_tables, and syncQualifier walks them in that same
// order, so the two functions have to change together. User input leaves through the handlers by
// tag or group index, and stored values come back through syncQualifier. Setting a widget there
// does not count as a click, which keeps a sync from starting a new edit.
constexpr int kQualifierSegment = 3;
constexpr int kShapeMaskSegment = 5;
constexpr double kPickerPoints = 15;
constexpr int kStripHeight = 24;
constexpr int kFieldWidth = 44;
constexpr int kContainerMinimumHeight = 150;
constexpr int kToolColumnWidth = 40;
constexpr int kTopRowSpacing = 30;

using qualifier_tables::checks;
using qualifier_tables::fieldSpecs;

QWidget* filler(bool vertical)
{
    // A vertical filler ignores its size hint, so it asks for no height of its own and takes what
    // is left; a horizontal one expands and pushes its neighbours aside.
    auto* view = new QWidget;
    if (vertical)
        view->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    else
        view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return view;
}

// Every view of the vertical stack takes the stack's whole width.
void spanWidth(StackView* column)
{
    for (int i = 0; i < column->boxLayout()->count(); ++i)
        if (QWidget* view = column->boxLayout()->itemAt(i)->widget())
            column->boxLayout()->setAlignment(view, Qt::Alignment());
}

QAbstractButton* optionToggle(std::size_t row)
{
    // The rows before kMatteChecks are the two player mattes, Highlight at 0 and Invert at 1, and
    // the flag marks Invert. The rows after them are the groups' use toggles.
    if (row < std::size_t(qualifier_tables::kMatteChecks))
        return new MatteToggle(row == 1);
    return new SquareToggle;
}

void setUpPicker(QPushButton* picker, std::string_view symbol, const QString& tip)
{
    picker->setCheckable(true);
    picker->setFlat(true);
    picker->setToolTip(tip);
    picker->setAccessibleName(tip);
    picker->setAccessibleDescription(tip);
    picker->setFixedSize(24, 24);
    tintPicker(picker, symbol, kPickerPoints);
}

QLabel* secondaryLabel(const QString& text) { return label(text, 12, platform::ui::secondaryLabelColor()); }

} // namespace

QWidget* AppDelegate::makeQualifierPalette()
{
    QPointer<AppDelegate> weak(this);
    // The registries are emptied before they are filled, here and below, because syncQualifier
    // pairs widgets with table rows by position and leftovers would shift the pairs.
    qualifierBoxes.clear();
    for (std::size_t row = 0; row < checks().size(); ++row) {
        QAbstractButton* box = optionToggle(row);
        const int tag = qualifier_tables::kCheckTagBase + int(row);
        box->setProperty("tag", tag);
        box->setToolTip(checks()[row].tip);
        box->setAccessibleName(checks()[row].title);
        // Connected to clicked and not to toggled: syncQualifier calls setChecked on these boxes,
        // and toggled would send each sync back as an edit.
        connect(box, &QAbstractButton::clicked, this,
                [this, box, tag] { toggleQualifierOption(tag, box->isChecked()); });
        qualifierBoxes.emplace_back(box);
    }

    StackView* groups = stack({}, true, 0);
    qualifierRanges.clear();
    qualifierFields.clear();
    for (int g = 0; g < qualifier_tables::kGroupCount; ++g) {
        auto* strip = new QualifierRangeView;
        // The group number doubles as the strip's kind, so the order of qualifier_range::Kind has
        // to match the order of the groups in fieldSpecs.
        strip->setKind(qualifier_range::Kind(g));
        strip->setFixedHeight(kStripHeight);
        strip->setToolTip(
            QStringLiteral("Drag inside to move the selection, its top edges to widen it, its slopes for softness"));
        strip->changed = [weak, g](const qualifier_range::Values& values) {
            if (weak)
                weak->setQualifierRange(g, values);
        };
        qualifierRanges.emplace_back(strip);

        // Use toggles follow the matte toggles in the table, so group g has its title and its box
        // at row g + kMatteChecks.
        const QString& title = checks()[std::size_t(g + qualifier_tables::kMatteChecks)].title;
        StackView* header = stack({qualifierBoxes[std::size_t(g + qualifier_tables::kMatteChecks)].data(),
                                   label(title, 13, platform::ui::calibratedWhite(0.88)), filler(false)},
                                  false, 8);

        StackView* fieldRow = stack({filler(false)}, false, 14);
        QWidget* lastPair = nullptr;
        const std::vector<qualifier_tables::QualifierField>& specs = fieldSpecs()[std::size_t(g)];
        for (std::size_t j = 0; j < specs.size(); ++j) {
            auto* field = new ScrubField;
            // The tag packs group and field position; changeQualifierValue gets the place back
            // with fieldAt.
            const int tag = qualifier_tables::fieldTag(g, int(j));
            field->setProperty("tag", tag);
            // One drag step is 0.1, the smallest change that the single decimal shown by
            // syncQualifier can display.
            field->step = 0.1;
            field->range = {specs[j].lower, specs[j].upper};
            field->decimals = 1;
            styleNumberField(field, kFieldWidth);
            field->setToolTip(specs[j].name + QStringLiteral(": ") + specs[j].tip +
                              QStringLiteral(". Drag to change (Option for fine steps), click to type"));
            field->setAccessibilityLabel(specs[j].name);
            // The action does nothing once the delegate is gone or the qualifierPaletteAlive token
            // has expired. The field itself can be held as a plain pointer, since the action is
            // stored in it.
            field->action = [weak, alive = std::weak_ptr<const bool>(qualifierPaletteAlive), field, tag] {
                if (weak && !alive.expired())
                    weak->changeQualifierValue(tag, field->text());
            };
            qualifierFields.emplace_back(field);
            lastPair = stack({label(specs[j].name, 12, platform::ui::calibratedWhite(0.62)), field}, false, 6);
            // A fixed width leaves the slack to the filler at the row's start, so the pairs and
            // the reset button gather at the right.
            lastPair->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
            fieldRow->addView(lastPair);
        }
        QPushButton* reset = paletteButton("arrow.counterclockwise.circle", 13, platform::ui::secondaryLabelColor(),
                                           QStringLiteral("Reset ") + title, QSize(18, 18));
        reset->setAccessibleDescription(QStringLiteral("Reset"));
        reset->setProperty("tag", g);
        connect(reset, &QPushButton::clicked, this, [this, g] { resetQualifierRange(g); });
        // After the loop lastPair is the final name and field, so the gap before the reset button
        // is 10 while the pairs stay 14 apart.
        fieldRow->setCustomSpacing(10, lastPair);
        fieldRow->addView(reset);

        StackView* column = stack({header, strip, fieldRow, filler(true)}, true, 10);
        // The filler below the field row takes the spare height, and no gap is added in front of
        // it.
        column->setCustomSpacing(0, fieldRow);
        spanWidth(column);
        groups->addView(column);
        // Equal stretch shares the height evenly among the three groups.
        groups->boxLayout()->setStretchFactor(column, 1);
    }
    spanWidth(groups);

    auto* container = new QWidget;
    auto* containerLayout = new QVBoxLayout(container);
    containerLayout->setContentsMargins(14, 4, 0, 0);
    containerLayout->addWidget(groups);
    container->setMinimumHeight(kContainerMinimumHeight);

    setUpPicker(qualifierPicker, "eyedropper", QStringLiteral("Pick: click a colour in the player to select it"));
    setUpPicker(qualifierAddPicker, "eyedropper.full",
                QStringLiteral("Add: click a colour in the player to widen the selection to it"));
    // clicked fires after a checkable button has changed state, so toggleQualifierPicker already
    // sees the new isChecked value.
    for (QPushButton* picker : {qualifierPicker.get(), qualifierAddPicker.get()})
        connect(picker, &QPushButton::clicked, this, [this, picker] { toggleQualifierPicker(picker); });
    qualifierPicker->setProperty("tag", 0);
    qualifierAddPicker->setProperty("tag", 1);
    QPushButton* resetAll = paletteButton("arrow.counterclockwise.circle.fill", 17, platform::ui::calibratedWhite(0.92),
                                          QStringLiteral("Reset the whole qualifier"), QSize(26, 24));
    connect(resetAll, &QPushButton::clicked, this, [this] { resetQualifier(); });

    StackView* tools = stack({}, true, 12);
    for (QWidget* view : std::initializer_list<QWidget*>{qualifierPicker.get(), qualifierAddPicker.get(), resetAll}) {
        tools->addView(view);
        tools->boxLayout()->setAlignment(view, Qt::AlignHCenter);
    }
    tools->addView(filler(true));
    tools->boxLayout()->setContentsMargins(0, 14, 0, 0);
    tools->setFixedWidth(kToolColumnWidth);

    StackView* topRow = stack({container, tools}, false, kTopRowSpacing);
    // Clearing the alignment lets both columns fill the row's height. The stretch then gives spare
    // width to the container, while the tools stay kToolColumnWidth wide.
    topRow->boxLayout()->setAlignment(container, Qt::Alignment());
    topRow->boxLayout()->setAlignment(tools, Qt::Alignment());
    topRow->boxLayout()->setStretchFactor(container, 1);

    StackView* mattes = stack({secondaryLabel(QStringLiteral("Highlight")), qualifierBoxes[0].data(),
                               secondaryLabel(QStringLiteral("Invert")), qualifierBoxes[1].data()},
                              false, 8);
    mattes->setCustomSpacing(22, qualifierBoxes[0]);
    StackView* bottomRow = stack({filler(false), mattes}, false, 8);
    bottomRow->setFixedHeight(22);
    // The right margin is 40 + 30 = 70, the tool column plus the gap before it, so the matte
    // toggles end level with the groups above and not under the tools.
    bottomRow->boxLayout()->setContentsMargins(14, 0, kToolColumnWidth + kTopRowSpacing, 0);

    StackView* page = stack({topRow, bottomRow}, true, 8);
    spanWidth(page);
    // Spare height goes to the top row, as the bottom row is fixed at 22.
    page->boxLayout()->setStretchFactor(topRow, 1);
    // This has to come last: syncQualifier returns at once while the strip registry is empty, and
    // it gives the new widgets their first values.
    syncQualifier();
    return page;
}

bool AppDelegate::qualifierPicking() const { return qualifierPicker->isChecked() || qualifierAddPicker->isChecked(); }

void AppDelegate::syncQualifier()
{
    // Empty strips mean the page has not been built, so there is nothing to update yet.
    if (qualifierRanges.empty())
        return;
    const bool selected = flowEditor().validFlow(selectedFlow);
    const std::vector<Flow> all = flows();
    // The pointer refers into the local vector, so that vector has to outlive the use in
    // forQualifier below. Without a valid selection the pointer is null.
    const Flow* flow = selected && std::size_t(selectedFlow) < all.size() ? &all[std::size_t(selectedFlow)] : nullptr;
    // A flow without a stored qualifier shows the default settings.
    const QualifierSettings q = selectedSettings().qualifier.value_or(QualifierSettings());

    // The player's two switches follow the current shape on the Shape Mask page and the flow's
    // qualifier on the other pages.
    const player_mattes::Toggles mattes = gradingSegment() == kShapeMaskSegment
        ? player_mattes::forShape(maskWindowPanel->value())
        : player_mattes::forQualifier(flow);
    playerHighlight->setEnabled(mattes.enabled);
    playerInvert->setEnabled(mattes.enabled);
    playerHighlight->setChecked(mattes.highlight);
    playerInvert->setChecked(mattes.invert);

    for (std::size_t row = 0; row < checks().size() && row < qualifierBoxes.size(); ++row)
        if (qualifierBoxes[row])
            qualifierBoxes[row]->setChecked(q.*checks()[row].key);

    // k counts fields across the groups in creation order. If the first group had four fields, the
    // second field of the next group would be number 5.
    std::size_t k = 0;
    for (const std::vector<qualifier_tables::QualifierField>& group : fieldSpecs())
        for (const qualifier_tables::QualifierField& spec : group) {
            ScrubField* field = k < qualifierFields.size() ? qualifierFields[k].data() : nullptr;
            // Counted even when the field is missing, so that the later fields keep their own
            // specs.
            ++k;
            // A field being typed in is left alone, or a sync in the middle of typing would
            // overwrite the entry.
            if (field && !field->isTyping())
                field->setText(QString::fromStdString(platform::ui::formatFixed(spec.get(q), 1)));
        }

    for (std::size_t g = 0; g < qualifierRanges.size(); ++g) {
        QualifierRangeView* strip = qualifierRanges[g];
        if (!strip)
            continue;
        strip->setValues(qualifier_tables::stripValues(q, int(g)));
        strip->setRangeEnabled(q.*checks()[g + qualifier_tables::kMatteChecks].key);
        // Every strip receives the hue centre, the saturation and luminance strips included, so
        // moving the hue reaches all three.
        strip->setHue(q.hueCenter);
    }

    // Leaving the HSL Mask page switches picking off. Unchecking by code emits no clicked, hence
    // the call with null to refresh the tints and the player.
    if (qualifierPicking() && gradingSegment() != kQualifierSegment) {
        qualifierPicker->setChecked(false);
        qualifierAddPicker->setChecked(false);
        toggleQualifierPicker(nullptr);
    }
}
