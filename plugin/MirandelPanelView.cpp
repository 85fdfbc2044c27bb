/*
 * Builds the panel's controls and keeps them in step with the effect's parameters in both
 * directions. A user action runs a change method, which writes through MirandelParameterAccess;
 * reload() reads the parameters back and sets the controls. Sliders are addressed by a tag, 0 to 4
 * for the rows of kPrimarySliders and from 5 for the wheels' exposures, and the tag selects range,
 * parameter and value label alike. Sliders must be created in tag order, as addSlider appends to
 * its lists. The constructor leaves popups and sliders unset, so reload() has to follow it.
 */
#include "plugin/MirandelPanelView.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>
#include <cmath>

#include "platform/ui/Colors.hpp"
#include "platform/ui/DarkLook.hpp"
#include "platform/ui/Fonts.hpp"
#include "platform/ui/NumberText.hpp"
#include "plugin/EffectParameterIDs.hpp"
#include "plugin/MirandelCatalog.hpp"
#include "plugin/MirandelParameterAccess.hpp"
#include "plugin/MirandelWheelView.hpp"

using namespace platform::fxplug;
using namespace EffectParameterIDs;

// The row number is the slider's tag, so adding a row also means moving kWheelSliderBase. After
// the title come minimum, maximum, default, whether a plus sign is shown, and the unit. Both
// reload() and resetGrade() use the default.
const std::array<MirandelPanelView::PrimarySlider, 5> MirandelPanelView::kPrimarySliders{{
    {kExposure, "Exposure", -5.0, 5.0, 0.0, true, " EV"},
    {kTemperature, "Temperature", -1.0, 1.0, 0.0, true, ""},
    {kTint, "Tint", -1.0, 1.0, 0.0, true, ""},
    {kContrast, "Contrast", 0.5, 2.0, 1.0, false, ""},
    {kSaturation, "Saturation", 0.0, 2.0, 1.0, false, ""},
}};

namespace {

// Wheel sliders follow the five primary rows: tag 7 is wheel 2, Highlights.
constexpr int kWheelSliderBase = 5;
constexpr double kWheelExposureLimit = 4.0;

QLabel* label(const QString& text, const QRect& frame, double points, bool semibold, QWidget* parent)
{
    auto* made = new QLabel(text, parent);
    QFont font = platform::ui::systemFont(points);
    font.setWeight(semibold ? QFont::DemiBold : QFont::Normal);
    made->setFont(font);
    made->setGeometry(frame);
    return made;
}

QStringList names(std::span<const std::string_view> list)
{
    QStringList items;
    for (std::string_view name : list)
        items << QString::fromUtf8(name.data(), qsizetype(name.size()));
    return items;
}

QString text(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

} // namespace

MirandelPanelView::MirandelPanelView(PROAPIAccessing* manager, QWidget* parent) : QWidget(parent), m_manager(manager)
{
    setObjectName(kIdentifier);
    setGeometry(0, 0, kWidth, kHeight);
    setFixedSize(kWidth, kHeight);
    // The host's windows are dark; the panel does not depend on the host's palette for it.
    setPalette(platform::ui::darkPalette());
    setAutoFillBackground(true);

    label(QStringLiteral("CST IN"), {16, 14, 260, 18}, 13, true, this);
    label(QStringLiteral("Input Gamma"), {16, 38, 260, 16}, 11, false, this);
    // The host entry takes index 0, so transfer i sits at i + 1, which is also its stored value.
    m_inputGamma = popupWithItems(QStringList{text(MirandelCatalog::kPanelInputGammaHostEntry)} +
                                      names(MirandelCatalog::MirandelTransferNames()),
                                  {12, 54, 268, 26});
    label(QStringLiteral("Input Color Space"), {16, 86, 260, 16}, 11, false, this);
    // This popup has no native entry: index 0 is already a gamut, while a stored 0 means none was
    // chosen. That is why changePopup writes index + 1.
    m_inputColorSpace = popupWithItems(names(MirandelCatalog::MirandelGamutNames()), {12, 102, 268, 26});
    label(QStringLiteral("CST OUT · Rec.709"), {16, 142, 260, 18}, 13, true, this);
    m_outputGamma = popupWithItems(names(MirandelCatalog::kOutputGammaEntries), {12, 164, 268, 26});
    m_soften = new QCheckBox(QStringLiteral("Soften Highlights"), this);
    m_soften->setGeometry(16, 196, 260, 20);
    connect(m_soften, &QCheckBox::clicked, this, [this](bool on) { changeSoften(on); });

    label(QStringLiteral("Primaries · Quorin Wide Gamut / Intermediate"), {312, 14, 530, 18}, 13, true, this);
    for (int i = 0; i < int(kPrimarySliders.size()); ++i) {
        const int y = 42 + 34 * i;
        addSlider(i, kPrimarySliders[size_t(i)].title, {420, y, 340, 22}, {764, y + 3, 80, 16}, {312, y + 3, 104, 16});
    }
    for (size_t i = 0; i < MirandelCatalog::kWheelCount; ++i) {
        const int x = 16 + 210 * int(i);
        const QString name = text(MirandelCatalog::MirandelWheelName(i));
        label(name, {x, 236, 200, 18}, 12, true, this)->setAlignment(Qt::AlignHCenter);
        auto* wheel = new MirandelWheelView(manager, i, this);
        wheel->setGeometry(x + 30, 258, 140, 140);
        wheel->setToolTip(name + QStringLiteral(" · drag to tint, double-click to reset"));
        m_wheels.push_back(wheel);
        addSlider(kWheelSliderBase + int(i), nullptr, {x + 10, 406, 180, 22}, {x + 10, 430, 180, 16}, {});
        // back() is the value label addSlider has just appended; under a wheel it is centred
        // instead of right-aligned.
        m_values.back()->setAlignment(Qt::AlignHCenter);
    }
    QLabel* hint = label(
        QStringLiteral("Changes go straight to the clip in the Final Cut Viewer. Double-click a wheel to reset it."),
        {16, 466, 680, 16}, 11, false, this);
    QPalette palette = hint->palette();
    palette.setColor(QPalette::WindowText, platform::ui::secondaryLabelColor());
    hint->setPalette(palette);
    m_reset = new QPushButton(QStringLiteral("Reset Grade"), this);
    m_reset->setGeometry(730, 460, 116, 28);
    connect(m_reset, &QPushButton::clicked, this, [this] { resetGrade(); });
}

QComboBox* MirandelPanelView::popupWithItems(const QStringList& items, const QRect& frame)
{
    auto* popup = new QComboBox(this);
    popup->addItems(items);
    popup->setGeometry(frame);
    // activated fires for a user's choice and not for setCurrentIndex, so reload() sets off no
    // further write.
    connect(popup, &QComboBox::activated, this, [this, popup](int index) { changePopup(popup, index); });
    return popup;
}

void MirandelPanelView::addSlider(int tag, const char* title, const QRect& frame, const QRect& valueFrame,
                                  const QRect& titleFrame)
{
    if (title)
        label(QString::fromUtf8(title), titleFrame, 12, false, this);
    auto* slider = new QSlider(Qt::Horizontal, this);
    slider->setRange(0, kSliderSteps);
    slider->setTracking(true);
    slider->setGeometry(frame);
    // Unlike activated, valueChanged also fires when code moves the slider. It is connected after
    // setRange, so setting the range writes nothing.
    connect(slider, &QSlider::valueChanged, this, [this, tag] { changeSlider(tag); });
    m_sliders.push_back(slider);
    auto* value = new QLabel(this);
    value->setFont(platform::ui::monospacedDigitFont(11));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette palette = value->palette();
    palette.setColor(QPalette::WindowText, platform::ui::secondaryLabelColor());
    value->setPalette(palette);
    value->setGeometry(valueFrame);
    m_values.push_back(value);
}

MirandelPanelView::Range MirandelPanelView::rangeOf(int tag)
{
    if (tag < kWheelSliderBase)
        return {kPrimarySliders[size_t(tag)].minimum, kPrimarySliders[size_t(tag)].maximum};
    return {-kWheelExposureLimit, kWheelExposureLimit};
}

uint32_t MirandelPanelView::parameterForSlider(int tag)
{
    if (tag < kWheelSliderBase)
        return kPrimarySliders[size_t(tag)].parameterID;
    return MirandelWheelExposureID(size_t(tag - kWheelSliderBase));
}

double MirandelPanelView::sliderValue(int tag) const
{
    const Range r = rangeOf(tag);
    // Exposure at three quarters of its travel gives -5 + 10 * 0.75 = 2.5. The cast to double
    // keeps the division from being an integer one.
    return r.minimum + (r.maximum - r.minimum) * double(slider(tag)->value()) / kSliderSteps;
}

void MirandelPanelView::setSliderValue(int tag, double value)
{
    const Range r = rangeOf(tag);
    // A value outside the range goes to the nearest end, and NaN or infinity to the minimum, since
    // lround has no usable result for them.
    const double t = std::isfinite(value) ? std::clamp((value - r.minimum) / (r.maximum - r.minimum), 0.0, 1.0) : 0.0;
    // Without the blocker, setValue would run changeSlider and write the value, rounded to a
    // slider step, back to the parameter.
    const QSignalBlocker blocker(slider(tag));
    slider(tag)->setValue(int(std::lround(t * kSliderSteps)));
}

QString MirandelPanelView::valueText(int tag) const
{
    const bool withSign = tag >= kWheelSliderBase || kPrimarySliders[size_t(tag)].signedValue;
    const char* unit = tag >= kWheelSliderBase ? " EV" : kPrimarySliders[size_t(tag)].unit;
    const double value = sliderValue(tag);
    std::string number = platform::ui::formatFixed(value, 2);
    // Zero gets a plus as well. Exposure 1.5 reads +1.50 EV, while contrast 1.5 reads 1.50.
    if (withSign && number.front() != '-')
        number.insert(number.begin(), '+');
    return QString::fromStdString(number + unit);
}

void MirandelPanelView::showValueForSlider(int tag) { m_values.at(size_t(tag))->setText(valueText(tag)); }

void MirandelPanelView::reload()
{
    // Starting values for whatever the read leaves unset: host input, soften on and, below, each
    // slider's default.
    int32_t gamma = 0, colour = 0, output = 0;
    bool soften = true;
    std::array<double, kSliderCount> values{};
    for (int tag = 0; tag < int(kSliderCount); ++tag)
        values[size_t(tag)] = tag < kWheelSliderBase ? kPrimarySliders[size_t(tag)].defaultValue : 0.0;
    MirandelParameterAccess::MirandelRead(m_manager, this, [&](const FxParameterRetrievalAPI_v6& api, const FxTime& t) {
        api.getIntValue(gamma, kInputGamma, t);
        api.getIntValue(colour, kInputColorSpace, t);
        api.getIntValue(output, kOutputGamma, t);
        api.getBoolValue(soften, kSoften, t);
        for (int tag = 0; tag < int(kSliderCount); ++tag)
            api.getFloatValue(values[size_t(tag)], parameterForSlider(tag), t);
    });
    const MirandelCatalog::ResolvedInput input = MirandelCatalog::MirandelResolveInput(gamma, colour);
    // Gamma 0 with colour space 5 is not host input, so the popup shows the resolved transfer 19,
    // Gamma 2.2, at index 20. A transfer beyond the list is held at the last entry.
    const int gammaIndex =
        input.hostInput ? 0 : int(std::min<size_t>(input.transfer + 1, size_t(m_inputGamma->count() - 1)));
    const int colourIndex = int(std::min<size_t>(input.gamut, size_t(m_inputColorSpace->count() - 1)));
    const QSignalBlocker b1(m_inputGamma), b2(m_inputColorSpace), b3(m_outputGamma), b4(m_soften);
    m_inputGamma->setCurrentIndex(gammaIndex);
    m_inputColorSpace->setCurrentIndex(colourIndex);
    // The output popup has three entries; a stored number outside 0 to 2 goes to the nearest one.
    m_outputGamma->setCurrentIndex(std::clamp(output, 0, 2));
    // With the host entry selected, the controls for colour space, output gamma and soften are
    // disabled but still show their values.
    const bool camera = gammaIndex > 0;
    m_inputColorSpace->setEnabled(camera);
    m_outputGamma->setEnabled(camera);
    m_soften->setEnabled(camera);
    m_soften->setChecked(soften);
    for (int tag = 0; tag < int(kSliderCount); ++tag) {
        setSliderValue(tag, values[size_t(tag)]);
        // The blocked signal does not update the label, so this does. It comes second because the
        // text is computed from the slider's position.
        showValueForSlider(tag);
    }
    for (MirandelWheelView* wheel : m_wheels)
        wheel->readPosition();
}

void MirandelPanelView::writeInt(uint32_t id, int32_t value)
{
    MirandelParameterAccess::MirandelWrite(
        m_manager, this, [&](FxParameterSettingAPI_v5& api, const FxTime& t) { api.setIntValue(value, id, t); });
}

void MirandelPanelView::changePopup(QComboBox* popup, int index)
{
    if (popup == m_inputGamma) {
        if (index > 0) {
            const size_t suggested = MirandelCatalog::MirandelSuggestedGamut(size_t(index - 1));
            // Apple Log, index 2 and transfer 1, suggests Rec.2020 / BT.2020, gamut 18, which is
            // stored as 19. A transfer without a suggestion keeps the gamut now shown.
            const int colour =
                suggested != MirandelCatalog::kNotFound ? int(suggested) : m_inputColorSpace->currentIndex();
            writeInt(kInputGamma, index);
            writeInt(kInputColorSpace, colour + 1);
        } else {
            // Both values have to be 0, or MirandelResolveInput would not report host input.
            writeInt(kInputGamma, 0);
            writeInt(kInputColorSpace, 0);
        }
    } else if (popup == m_inputColorSpace) {
        writeInt(kInputColorSpace, index + 1);
    } else if (popup == m_outputGamma) {
        writeInt(kOutputGamma, index);
    }
    // Reading back moves the colour-space popup to the gamut just written and enables or disables
    // the controls that depend on the input gamma.
    reload();
}

// Needs no reload, because no other control here depends on this setting.
void MirandelPanelView::changeSoften(bool on)
{
    MirandelParameterAccess::MirandelWrite(
        m_manager, this, [&](FxParameterSettingAPI_v5& api, const FxTime& t) { api.setBoolValue(on, kSoften, t); });
}

// Tracking is on, so this runs during a drag and not just at its end. The value written is that of
// the slider's step, the same one the label shows.
void MirandelPanelView::changeSlider(int tag)
{
    const double value = sliderValue(tag);
    MirandelParameterAccess::MirandelWrite(m_manager, this, [&](FxParameterSettingAPI_v5& api, const FxTime& t) {
        api.setFloatValue(value, parameterForSlider(tag), t);
    });
    showValueForSlider(tag);
}

void MirandelPanelView::resetGrade()
{
    // One write call covers the primary rows and the wheels; input, output and soften settings
    // stay as they are. The controls do not move until reload() reads the new values.
    MirandelParameterAccess::MirandelWrite(m_manager, this, [&](FxParameterSettingAPI_v5& api, const FxTime& t) {
        for (const PrimarySlider& row : kPrimarySliders)
            api.setFloatValue(row.defaultValue, row.parameterID, t);
        for (size_t i = 0; i < MirandelCatalog::kWheelCount; ++i) {
            api.setXValue(0.5, 0.5, MirandelWheelID(i), t);
            api.setFloatValue(0.0, MirandelWheelExposureID(i), t);
        }
    });
    reload();
}
