#pragma once
// The Advanced White Balance tab: a colour wheel, the exposure and the three channel gains as
// number fields (shown times the intensity), the intensity slider, resets, two eyedroppers and mid
// gray before and after the balance. User edits are reported through `changed`; the host sets the
// value back, and the eyedroppers only report that they were pressed.

#include <QPushButton>
#include <QWidget>
#include <array>
#include <functional>

#include "app/controls/ResettableSlider.hpp"
#include "app/controls/ScrubField.hpp"
#include "app/controls/WheelView.hpp"
#include "core/model/AdvancedWhiteBalance.hpp"

class AdvancedBalancePanel : public QWidget {
public:
    explicit AdvancedBalancePanel(QWidget* parent = nullptr);

    const AdvancedWhiteBalance& value() const { return m_value; }
    void setValue(const AdvancedWhiteBalance& value);
    void sync();
    // Copies picker's state to the column eyedropper and tints both.
    void showPicker();
    static QColor editedGray(const AdvancedWhiteBalance& value);

    std::function<void(const AdvancedWhiteBalance&)> changed;
    std::function<void()> pickerChanged;

    QPushButton* picker() const { return m_picker; }
    QPushButton* columnPicker() const { return m_columnPicker; }
    WheelView* wheel() const { return m_wheel; }
    const std::array<ScrubField*, 4>& fields() const { return m_fields; }
    ResettableSlider* intensity() const { return m_intensity; }
    QWidget* neutralSwatch() const { return m_neutralSwatch; }
    QWidget* editedSwatch() const { return m_editedSwatch; }

private:
    QPushButton* eyedropper();
    QWidget* swatchColumn(const QString& name, const QString& tip, QWidget*& swatch);
    void placeSwatches(const QRect& wheel);
    void report(const AdvancedWhiteBalance& next);
    void pressPicker(QPushButton* pressed);

    AdvancedWhiteBalance m_value;
    QPushButton* m_picker = nullptr;
    QPushButton* m_columnPicker = nullptr;
    WheelView* m_wheel = nullptr;
    std::array<ScrubField*, 4> m_fields{};
    ResettableSlider* m_intensity = nullptr;
    QWidget* m_neutralSwatch = nullptr;
    QWidget* m_editedSwatch = nullptr;
    QWidget* m_box = nullptr;
    QWidget* m_swatchPair = nullptr;
    QWidget* m_getColorRow = nullptr;
    bool m_updating = false;
};
