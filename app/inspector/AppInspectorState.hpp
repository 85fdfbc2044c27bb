#pragma once
// The controller's state that the inspector owns: the colour-management controls, the curve and
// hue-curve controls, and the collapsible sections with their rows.

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/controls/AdvancedBalancePanel.hpp"
#include "app/controls/CurveChannelPicker.hpp"
#include "app/controls/ElidedCheckBox.hpp"
#include "app/controls/ElidedPopup.hpp"
#include "app/controls/HueCurveView.hpp"
#include "app/controls/HueModePicker.hpp"
#include "app/controls/PrimariesPanel.hpp"
#include "app/controls/MaskWindowPanel.hpp"
#include "app/controls/QualifierRangeView.hpp"
#include "app/controls/ResettableSlider.hpp"
#include "app/controls/ScrubField.hpp"
#include "app/controls/SharedUI.hpp"
#include "app/controls/StackView.hpp"
#include "app/controls/ToneCurveView.hpp"
#include "app/controls/ToolEditMarks.hpp"
#include "app/controls/ValueSlider.hpp"
#include "app/inspector/ClickRelay.hpp"
#include "app/inspector/PaletteWidthRule.hpp"
#include "app/controls/WindowOverlayView.hpp"
#include "core/model/Grade.hpp"
#include "platform/ui/Colors.hpp"
#include "platform/ui/Kept.hpp"

namespace app_state {

using platform::ui::Kept;

struct ColorManagement {
    Kept<QLabel> nameLabel{label("", 14, platform::ui::labelColor())};
    Kept<QLabel> workingSummary{label("", 11)};
    Kept<QComboBox> gamma{new ElidedPopup};
    Kept<QComboBox> gamut{new ElidedPopup};
    Kept<QComboBox> workingSpace{new ElidedPopup};
    Kept<QComboBox> outputGamut{new ElidedPopup};
    Kept<QComboBox> outputTransfer{new ElidedPopup};
    Kept<QComboBox> highlightMapping{new ElidedPopup};
    Kept<QCheckBox> forwardOOTF{new ElidedCheckBox("Scene to Display (OOTF)")};
    Kept<QCheckBox> autoGamut{new ElidedCheckBox("Match Color Space to Gamma")};
    Kept<QComboBox> gamutMapping{new ElidedPopup};
};

struct CurveControls {
    Kept<QLabel> hueInputCaption{label("Input Hue", 11)};
    Kept<QLabel> hueValueCaption{label("Saturation", 11)};
    Kept<ScrubField> hueInputField{new ScrubField};
    Kept<ScrubField> hueValueField{new ScrubField};
    Kept<QPushButton> curveLink{new QPushButton};
    Kept<ValueSlider> curveIntensity{new ValueSlider(100, 0, 100)};
    Kept<QLabel> curveIntensityValue{label("100", 13, platform::ui::labelColor())};
    std::vector<QPointer<QPushButton>> hueSwatchButtons;
    Kept<QPushButton> huePicker{new QPushButton};
};

struct SectionRemoval {
    std::string title;
    std::vector<std::string> tools;
    std::function<void(Grade&)> clear;
};

struct FalseColorLegendRow {
    QPointer<QWidget> row;
    QPointer<QWidget> swatch;
    QPointer<QCheckBox> box;
    QPointer<QLabel> range;
};

// The collapsible sections and the controls of each.
struct InspectorSections {
    std::vector<QPointer<QWidget>> advancedViews;
    std::vector<QPointer<QWidget>> sectionBodies;
    std::vector<QPointer<QPushButton>> sectionArrows;
    Kept<QFrame> sectionSeparator{separatorBox()};
    std::vector<std::function<void()>> sectionResets;
    std::vector<SectionRemoval> sectionRemovals;

    QPointer<StackView> sharpenSection;
    Kept<QFrame> sharpenSeparator{separatorBox()};
    std::vector<QPointer<ResettableSlider>> sharpenSliders;
    std::vector<QPointer<ScrubField>> sharpenFields;
    std::map<std::string, std::vector<QPointer<QWidget>>> groupRows;
    std::map<std::string, QPointer<QPushButton>> groupButtons;

    QPointer<StackView> midGraySection;
    QPointer<StackView> skinSection;
    Kept<QFrame> midGraySeparator{separatorBox()};
    Kept<QFrame> skinSeparator{separatorBox()};
    Kept<QLabel> midGrayInfo{label("", 11)};
    Kept<QLabel> skinInfo{label("", 11)};
    QPointer<QComboBox> midGraySpace;
    QPointer<QComboBox> midGrayRamp;
    QPointer<QComboBox> skinSpace;
    QPointer<QComboBox> skinPreset;
    std::vector<QPointer<QCheckBox>> midGrayBoxes;
    std::vector<QPointer<QCheckBox>> skinBoxes;
    std::vector<QPointer<ResettableSlider>> midGraySliders;
    std::vector<QPointer<ScrubField>> midGrayFields;
    std::vector<QPointer<ResettableSlider>> skinSliders;
    std::vector<QPointer<ScrubField>> skinFields;
    std::vector<QPointer<QLabel>> skinZoneLabels;

    QPointer<StackView> falseColorSection;
    Kept<QFrame> falseColorSeparator{separatorBox()};
    Kept<QLabel> falseColorInfo{label("", 11)};
    Kept<QLabel> falseColorMonitorNote{
        label("Monitor modes read the finished picture (after every flow, in the output's encoding), as a monitor "
              "on set: the bands are fixed.",
              11)};
    QPointer<QComboBox> falseColorMode;
    QPointer<QComboBox> falseColorSpace;
    QPointer<QWidget> falseColorMeasure;
    QPointer<QCheckBox> falseColorGray;
    QPointer<QCheckBox> falseColorShowLegend;
    std::vector<QPointer<ResettableSlider>> falseColorSliders;
    std::vector<QPointer<ScrubField>> falseColorFields;
    std::vector<QPointer<QWidget>> falseColorRows;
    std::vector<FalseColorLegendRow> falseColorLegend;

    QPointer<StackView> noiseSection;
    Kept<QFrame> noiseSeparator{separatorBox()};
    QPointer<StackView> matteSection;
    Kept<QFrame> matteSeparator{separatorBox()};
    std::vector<QPointer<ResettableSlider>> matteSliders;
    std::vector<QPointer<ScrubField>> matteFields;
    QPointer<QComboBox> noiseRadius;
    std::vector<QPointer<ResettableSlider>> noiseSliders;
    std::vector<QPointer<ScrubField>> noiseFields;
    std::vector<QPointer<ScrubField>> qualifierFields;
    std::vector<QPointer<QAbstractButton>> qualifierBoxes;
    Kept<QPushButton> qualifierPicker{new QPushButton};
    Kept<QPushButton> qualifierAddPicker{new QPushButton};

    QPointer<StackView> lutSection;
    Kept<QFrame> lutSeparator{separatorBox()};
    Kept<QLabel> lutName{elidedLabel("No LUT loaded", 12, platform::ui::calibratedWhite(0.86), Qt::ElideMiddle)};
    Kept<ResettableSlider> lutIntensity{new ResettableSlider};
    Kept<ScrubField> lutIntensityField{new ScrubField};
    Kept<QPushButton> lutChooser{pullDownButton()};
    QPointer<QComboBox> lutInterpolation;
    std::vector<QPointer<ResettableSlider>> basicSliders;
    std::vector<QPointer<ScrubField>> basicFields;
    QPointer<StackView> basicSection;
    Kept<QPushButton> basicWhitePicker{new QPushButton};
    // Laid over the grading-tool selector by the grading tabs; one mark per segment.
    Kept<ToolEditMarks> toolMarks{new ToolEditMarks};
};

// The grading-tab palettes (AppGradingTabs.cpp, AppCurveControls.cpp, AppHueCurveControls.cpp,
// AppWheels.cpp): their panels and editors, the rows whose width follows the scopes, and the
// player's click watcher that serves the eyedroppers.
struct GradingPalettes {
    Kept<PrimariesPanel> primariesPanel{new PrimariesPanel};
    Kept<AdvancedBalancePanel> advancedBalancePanel{new AdvancedBalancePanel};
    Kept<CurveChannelPicker> curveChannels{new CurveChannelPicker};
    Kept<ToneCurveView> curveView{new ToneCurveView};
    Kept<HueModePicker> hueModes{new HueModePicker};
    Kept<HueCurveView> hueCurveView{new HueCurveView};
    std::vector<QPointer<PaletteWidthRule>> paletteWidths;
    QPointer<ClickRelay> playerClicks;
    // What each panel that reports its whole value was last shown of the selected flow
    // (app/inspector/PanelValues.hpp); before its first sync, what a new panel shows.
    ResolvePrimaries shownPrimaries;
    AdvancedWhiteBalance shownBalance;
    ToneCurve shownCurve = ToneCurve::neutral();
    HueCurve shownHueCurve;
};

// The HSL Mask page's range strips (app/inspector/AppQualifierPalette.cpp): hue, saturation, luminance.
struct QualifierPalette {
    std::vector<QPointer<QualifierRangeView>> qualifierRanges;
    // Gone before the window and the editing core are: a field whose typing ends while the window
    // closes must not edit.
    std::shared_ptr<const bool> qualifierPaletteAlive = std::make_shared<bool>(true);
};

// The Shape Mask page and the shape editor over the player (app/inspector/AppShapeMask.cpp).
struct ShapeMaskControls {
    Kept<MaskWindowPanel> maskWindowPanel{new MaskWindowPanel};
    Kept<WindowOverlayView> windowOverlay{new WindowOverlayView};
    // The shapes the panel and the overlay were last shown of the selected flow.
    WindowSettings shownShapes;
};

} // namespace app_state
