#pragma once
// The filter's own panel, shown in a host window when the application cannot be opened: the input
// and output popups, soft highlights, the primary sliders, the four wheels with their exposure and
// a reset. Every change is written to the host's parameters at once; the panel keeps no copy.

#include <QWidget>
#include <array>
#include <vector>

#include "platform/fxplug/PROAPIAccessing.hpp"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class MirandelWheelView;

class MirandelPanelView : public QWidget {
public:
    static constexpr int kWidth = 860;
    static constexpr int kHeight = 500;
    static constexpr const char* kIdentifier = "MirandelPanel";
    static constexpr size_t kSliderCount = 9;
    // Positions of a slider between its range's ends.
    static constexpr int kSliderSteps = 10000;

    struct PrimarySlider {
        uint32_t parameterID;
        const char* title;
        double minimum;
        double maximum;
        double defaultValue;
        bool signedValue; // "+" before positive values
        const char* unit; // after the number, "" for none
    };
    static const std::array<PrimarySlider, 5> kPrimarySliders;

    explicit MirandelPanelView(platform::fxplug::PROAPIAccessing* manager, QWidget* parent = nullptr);

    // Every control from the host's parameters (defaults where they cannot be read).
    void reload();
    void resetGrade();

    // The parameter a slider tag writes, and the slider value in the range of the tag.
    static uint32_t parameterForSlider(int tag);
    double sliderValue(int tag) const;
    void setSliderValue(int tag, double value);
    QString valueText(int tag) const;

    QComboBox* inputGamma() const { return m_inputGamma; }
    QComboBox* inputColorSpace() const { return m_inputColorSpace; }
    QComboBox* outputGamma() const { return m_outputGamma; }
    QCheckBox* soften() const { return m_soften; }
    QSlider* slider(int tag) const { return m_sliders.at(size_t(tag)); }
    MirandelWheelView* wheel(size_t index) const { return m_wheels.at(index); }
    QPushButton* resetButton() const { return m_reset; }

    // The user's changes, as the controls report them.
    void changePopup(QComboBox* popup, int index);
    void changeSoften(bool on);
    void changeSlider(int tag);

private:
    struct Range {
        double minimum;
        double maximum;
    };
    static Range rangeOf(int tag);

    QComboBox* popupWithItems(const QStringList& items, const QRect& frame);
    void addSlider(int tag, const char* title, const QRect& frame, const QRect& valueFrame, const QRect& titleFrame);
    void showValueForSlider(int tag);
    void writeInt(uint32_t id, int32_t value);

    platform::fxplug::PROAPIAccessing* m_manager;
    QComboBox* m_inputGamma = nullptr;
    QComboBox* m_inputColorSpace = nullptr;
    QComboBox* m_outputGamma = nullptr;
    QCheckBox* m_soften = nullptr;
    std::vector<QSlider*> m_sliders;
    std::vector<QLabel*> m_values;
    std::vector<MirandelWheelView*> m_wheels;
    QPushButton* m_reset = nullptr;
};
