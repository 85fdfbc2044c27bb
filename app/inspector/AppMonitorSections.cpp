// The three monitoring sections of the Settings stack: Mid Gray, Skin False Color and False Color.

#include <QCheckBox>
#include <QComboBox>

#include "app/inspector/InspectorLook.hpp"
#include "app/inspector/MonitorRows.hpp"
#include "app/shell/App.hpp"
#include "platform/ui/Colors.hpp"

namespace {

// Builds the three monitoring sections from shared parts: layout helpers, monitorRows for the
// sliders and monitorBoxes for the check boxes. Names, tips and ranges come from the spec tables,
// and a control's tag is its table's base plus its index, which is how the handlers find the
// setting. The builders keep their controls in members that the sync code fills later, then
// arrange them into titled groups. Several controls are picked by fixed index, so the order of the
// tables matters here too.
constexpr const char* kMeasureTip =
    "Measure As: the curve the signal is in at this flow (Auto reads it from the CSTs before it)";

QColor tertiaryLabelColor() { return platform::ui::calibratedWhite(1, 0.3); }

StackView* captionLine(const QString& text, QWidget* control)
{
    return inspector_look::captionLine(AppDelegate::fieldCaption(text), control);
}

StackView* block(const std::vector<QWidget*>& views, double spacing)
{
    StackView* column = stack(views, true, spacing);
    inspector_look::fillWidth(column);
    return column;
}

// Returned as a plain QWidget, though the object is a RoundedPanel. makeFalseColorSection depends
// on that when it casts the pointer back.
QWidget* legendSwatch(const QColor& color)
{
    auto* view = new inspector_look::RoundedPanel(color, 2);
    view->setFixedSize(12, 12);
    return view;
}

// [swatch, check box, flexible space, range]
StackView* legendRow(QWidget* patch, QWidget* box, QWidget* range)
{
    StackView* row = inspector_look::captionLine(box, range);
    // captionLine has already placed the box and the range, so inserting at 0 puts the swatch on
    // their left. Stretch 0 gives it no share of the spare width.
    row->boxLayout()->insertWidget(0, patch, 0, Qt::AlignVCenter);
    return row;
}

void wrapInfo(QLabel* info, int lines)
{
    info->setWordWrap(true);
    // Past its last line a longer text is cut at its end, not at both.
    info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A maximum, so shorter text may take less room. It is worked out from the label's font at
    // this moment, so the font must be set first: with a line spacing of 14, three lines give 14 *
    // 3 + 2 = 44.
    info->setMaximumHeight(info->fontMetrics().lineSpacing() * lines + 2);
}

} // namespace

// Monitor value rows: the double-click stores the setting's default through the section's handler.
template<class Settings, std::size_t N>
static void monitorRows(AppDelegate& app, const std::array<inspector::SliderSpec<Settings>, N>& specs, int base,
                        std::vector<QPointer<ResettableSlider>>& sliders, std::vector<QPointer<ScrubField>>& fields,
                        std::vector<QWidget*>& rows)
{
    for (std::size_t i = 0; i < specs.size(); ++i) {
        const auto& spec = specs[i];
        // Read from a default-built Settings, so the reset value follows the struct's defaults and
        // needs no second table.
        const double neutral = spec.key.get(Settings());
        AppDelegate::ToolSliderRow row =
            app.toolSlider(spec.name, spec.range, spec.step, spec.decimals, spec.tip, base + int(i),
                           &AppDelegate::changeMonitorValue, app.rowReset(neutral, &AppDelegate::changeMonitorValue));
        // Sliders and fields are appended in table order, and the sync pairs them with the specs
        // by index. That holds only if both lists are empty when the rows are built.
        sliders.emplace_back(row.slider);
        fields.emplace_back(row.field);
        rows.push_back(row.row);
    }
}

// Hands back no list of views, unlike monitorRows. The builders place each box themselves by its
// index in boxes, so this has to run before they lay out the section.
template<class Settings, std::size_t N>
static void monitorBoxes(AppDelegate& app, const std::array<inspector::CheckSpec<Settings>, N>& checks, int base,
                         std::vector<QPointer<QCheckBox>>& boxes)
{
    for (std::size_t i = 0; i < checks.size(); ++i)
        boxes.emplace_back(
            app.toolCheckbox(checks[i].title, checks[i].tip, base + int(i), &AppDelegate::toggleMonitorOption));
}

StackView* AppDelegate::makeMidGraySection()
{
    midGraySpace = toolPopup(inspector::measureTitles(), kMeasureTip, inspector::midGraySpacePopup,
                             &AppDelegate::changeMonitorPopup);
    midGrayRamp = toolPopup(inspector::rampTitles(),
                            "Ramp: code 0 to 1, or one chip per stop around 18% gray (top half of the bar when the "
                            "bar is on)",
                            inspector::midGrayRampPopup, &AppDelegate::changeMonitorPopup);
    // Boxes and sliders share midGrayTagBase, so base + 2 is both the custom check box and the
    // third slider. Their separate handlers tell them apart, not the tag.
    monitorBoxes(*this, inspector::midGrayChecks(), inspector::midGrayTagBase, midGrayBoxes);
    std::vector<QWidget*> values;
    monitorRows(*this, inspector::midGraySpecs(), inspector::midGrayTagBase, midGraySliders, midGrayFields, values);
    // The label is used but not created here, so midGrayInfo must already point to one.
    wrapInfo(midGrayInfo, 3);
    StackView* top = block({captionLine("Measure As", midGraySpace), midGrayBoxes[0], midGrayBoxes[1], midGrayRamp}, 8);
    // Box 2 and row 3 are the custom switch and its value. The handlers test for the same 2 and 3,
    // and syncMonitors for the same 3, so reordering either table means changing those places as
    // well.
    StackView* custom = block({midGrayBoxes[2], values[3]}, 6);
    StackView* info = block({separatorBox(), midGrayInfo}, 8);
    // Each group covers a range of the view list, with the end left out: "Bar", 1 to 4, takes the
    // views at 1, 2 and 3, which are values[0] to values[2]. A view added to the list shifts all
    // the ranges after it.
    StackView* body = groupedBody("Mid Gray", {top, values[0], values[1], values[2], custom, info},
                                  {{std::nullopt, 0, 1}, {"Bar", 1, 4}, {"Custom Value", 4, 5}, {std::nullopt, 5, 6}});
    // The two functions differ: the first empties the optional, while the reset stores a default
    // MidGraySettings, so the grade still holds settings for the tool afterwards.
    return collapsibleSection(
        "rectangle.inset.filled", "Mid Gray", body, {Flow::midGray}, [](Grade& grade) { grade.midGray.reset(); },
        toolReset(Flow::midGray, [](Grade& grade) { grade.midGray = MidGraySettings(); }));
}

StackView* AppDelegate::makeSkinSection()
{
    skinSpace =
        toolPopup(inspector::measureTitles(), kMeasureTip, inspector::skinSpacePopup, &AppDelegate::changeMonitorPopup);
    skinPreset = toolPopup(inspector::skinPresetTitles(), "Skin Tone: a starting target; check it on your own faces",
                           inspector::skinPresetPopup, &AppDelegate::changeMonitorPopup);
    monitorBoxes(*this, inspector::skinChecks(), inspector::skinTagBase, skinBoxes);
    std::vector<QWidget*> values;
    monitorRows(*this, inspector::skinSpecs(), inspector::skinTagBase, skinSliders, skinFields, values);
    std::vector<QWidget*> legend;
    for (const inspector::LegendEntry& entry : inspector::skinLegend()) {
        QLabel* zone = label("", 11, tertiaryLabelColor());
        // The labels start blank. syncMonitors fills them by index from skinZoneTexts, so the
        // legend entries must be in the same order as those texts.
        skinZoneLabels.emplace_back(zone);
        // The entry names its check box by index, so the legend need not follow the order of the
        // check table. skinBoxes must be filled before this loop.
        legend.push_back(legendRow(legendSwatch(platform::ui::calibratedRGB(entry.red, entry.green, entry.blue)),
                                   skinBoxes[std::size_t(entry.check)], zone));
    }
    wrapInfo(skinInfo, 3);
    // Boxes 0, 1 and 7 are placed here, so no legend entry may name them: a Qt widget has one
    // parent, and placing it twice would move it.
    StackView* top = block({skinInfo, captionLine("Measure As", skinSpace), captionLine("Skin Tone", skinPreset),
                            skinBoxes[0], skinBoxes[1], skinBoxes[7]},
                           8);
    StackView* zones = block(legend, 6);
    StackView* body = groupedBody("Skin False Color", {top, values[0], values[1], values[2], zones},
                                  {{std::nullopt, 0, 1}, {"Target", 1, 4}, {"Zones", 4, 5}});
    return collapsibleSection(
        "face.smiling", "Skin False Color", body, {Flow::skinFalseColor},
        [](Grade& grade) { grade.skinFalseColor.reset(); },
        toolReset(Flow::skinFalseColor, [](Grade& grade) { grade.skinFalseColor = SkinFalseColorSettings(); }));
}

StackView* AppDelegate::makeFalseColorSection()
{
    falseColorMode = toolPopup(inspector::falseColorModes(),
                               "Mode: scene light in stops where the tool sits, or the finished picture in IRE as a "
                               "monitor shows it",
                               inspector::falseColorModePopup, &AppDelegate::changeMonitorPopup);
    falseColorSpace = toolPopup(inspector::measureTitles(), kMeasureTip, inspector::falseColorSpacePopup,
                                &AppDelegate::changeMonitorPopup);
    falseColorGray = toolCheckbox("Gray Background", "Pixels outside every zone in gray, so the zones stand out",
                                  inspector::falseColorGrayTag, &AppDelegate::toggleMonitorOption);
    falseColorShowLegend = toolCheckbox("Show Legend", "The zones and their ranges down the left of the player",
                                        inspector::falseColorLegendTag, &AppDelegate::toggleMonitorOption);
    std::vector<QWidget*> values;
    monitorRows(*this, inspector::falseColorSpecs(), inspector::falseColorTagBase, falseColorSliders, falseColorFields,
                values);
    // The whole rows are kept, not just their sliders, so that syncFalseColor can hide name,
    // slider and field together.
    for (QWidget* row : values)
        falseColorRows.emplace_back(row);
    std::vector<QWidget*> legend;
    // The rows are made once and reused. syncFalseColor gives them their names and colors and
    // hides those it has no zone for, so a zone past legendRowCount() would have no row.
    for (int i = 0; i < inspector::legendRowCount(); ++i) {
        // The empty color is a placeholder until the first sync. The cast is valid because
        // legendSwatch creates a RoundedPanel.
        auto* patch = static_cast<inspector_look::RoundedPanel*>(legendSwatch(QColor()));
        QCheckBox* box =
            toolCheckbox("", "Show this zone", inspector::legendTagBase + i, &AppDelegate::toggleMonitorOption);
        // The box has no title until the sync, so it gets a name for screen readers, counted from
        // 1: row 0 is "Show Zone 1".
        box->setAccessibleName(QString("Show Zone %1").arg(i + 1));
        QLabel* range = label("", 11, tertiaryLabelColor());
        StackView* row = legendRow(patch, box, range);
        falseColorLegend.push_back({row, patch, box, range});
        legend.push_back(row);
    }
    // Kept in a member because the sync hides the whole line, caption included, outside scene
    // mode.
    falseColorMeasure = captionLine("Measure As", falseColorSpace);
    wrapInfo(falseColorInfo, 4);
    wrapInfo(falseColorMonitorNote, 4);
    StackView* top = block(
        {falseColorInfo, captionLine("Mode", falseColorMode), falseColorMeasure, falseColorGray, falseColorShowLegend},
        8);
    std::vector<QWidget*> limits = values;
    // The note shares the block with the limit rows. The sync shows either the rows or the note,
    // so the Limits group is not left empty in either mode.
    limits.push_back(falseColorMonitorNote);
    StackView* limitsBlock = block(limits, 12);
    StackView* zones = block(legend, 6);
    StackView* body = groupedBody("False Color", {top, limitsBlock, zones},
                                  {{std::nullopt, 0, 1}, {"Limits", 1, 2}, {"Zones", 2, 3}});
    return collapsibleSection(
        "paintpalette", "False Color", body, {Flow::falseColor}, [](Grade& grade) { grade.falseColor.reset(); },
        toolReset(Flow::falseColor, [](Grade& grade) { grade.falseColor = FalseColorSettings(); }));
}
