#pragma once
// The Primaries palette: four colour wheels (Lift, Gamma, Gain, Offset, or in log mode Shadow,
// Midtone, Highlight, Offset) with Y/R/G/B fields and master sliders, and the ten top parameters
// with their bars. Every user edit builds a whole new ResolvePrimaries, keeps it and reports it
// through `changed`; setting `primaries` from code only refreshes the controls.

#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/controls/PrimariesMaths.hpp"
#include "app/controls/ScrubField.hpp"
#include "app/controls/ValueBar.hpp"
#include "app/controls/ValueSlider.hpp"
#include "app/controls/WheelView.hpp"
#include "core/model/ResolvePrimaries.hpp"

class PrimariesPanel : public QWidget {
public:
    static constexpr int wheelFieldWidth = 37;
    // The least width of a wheel's row of four fields: their widths and the three gaps of 4.
    static constexpr int fieldRowMinimum = 4 * wheelFieldWidth + 3 * 4;

    explicit PrimariesPanel(QWidget* parent = nullptr);

    const ResolvePrimaries& primaries() const { return m_primaries; }
    void setPrimaries(const ResolvePrimaries& primaries);
    bool legacyWheels() const { return m_legacyWheels; }
    void setLegacyWheels(bool legacy);
    bool logMode() const { return m_logMode; }
    void setLogMode(bool log);
    // Model to controls.
    void sync();

    std::function<void(const ResolvePrimaries&)> changed;
    std::function<void()> whitePickerChanged;
    std::function<void()> clearLegacy;
    QPushButton* whitePicker() const { return m_whitePicker; }

    const std::vector<WheelView*>& wheelViews() const { return m_wheels; }
    const std::vector<QLabel*>& titles() const { return m_titles; }
    const std::vector<std::array<ScrubField*, 4>>& fields() const { return m_fields; }
    const std::vector<ValueSlider*>& masters() const { return m_masters; }
    ScrubField* top(const std::string& name) const { return m_top.at(name); }
    ValueBar* bar(const std::string& name) const { return m_bars.at(name); }
    QWidget* legacyRow() const { return m_legacyRow; }
    const std::vector<QPushButton*>& modeButtons() const { return m_modeButtons; }

    // The factories the other grading panels build with.
    static ScrubField* numberField(const QString& prefix, double step, int decimals, int width = wheelFieldWidth,
                                   double size = 10);
    static QPushButton* iconButton(const QIcon& image, const QString& text, std::function<void()> action);
    static std::optional<QIcon> symbol(const char* name, const QString& description, double size = 15);
    static const QIcon& logIcon();
    // The text colour of the Y, R, G and B fields (0...3): white and the system colours, lightened.
    static QColor componentColor(int i);

private:
    QWidget* topParameter(const char* name, double step, int decimals, ValueBar::Style style);
    QWidget* wheelColumn(int k);
    QWidget* sideColumn();
    std::array<primaries_maths::Kind, 4> kinds() const;
    void store(const ResolvePrimaries& next);
    void moveBall(int k, const Wheel& wheel);
    void moveMaster(int k);
    void commitField(int k, int component);
    void commitTop(const std::string& name);
    void resetAll();

    ResolvePrimaries m_primaries;
    QPushButton* m_whitePicker = nullptr;
    bool m_legacyWheels = false;
    bool m_updating = false;
    bool m_logMode = false;
    std::vector<WheelView*> m_wheels;
    std::vector<QLabel*> m_titles;
    std::vector<std::array<ScrubField*, 4>> m_fields;
    std::vector<ValueSlider*> m_masters;
    std::map<std::string, ScrubField*> m_top;
    std::map<std::string, ValueBar*> m_bars;
    std::vector<QWidget*> m_primaryOnly;
    std::vector<QWidget*> m_logOnly;
    QWidget* m_legacyRow = nullptr;
    std::vector<QPushButton*> m_modeButtons;
};
