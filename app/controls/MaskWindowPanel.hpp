#pragma once
// The Shape Mask tab: add buttons for each shape kind, the list of shapes (name, Highlight, Invert,
// on/off and delete per row), the selected shape's six transform and four feather fields, and a
// Reset button. Every user edit is reported through `changed`; the owner stores it and sets the
// value back, which re-syncs the panel unless the panel is reporting at that moment.

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "app/controls/MaskWindowEditing.hpp"
#include "app/controls/MaskWindowRow.hpp"
#include "app/controls/ScrubField.hpp"
#include "core/model/WindowSettings.hpp"

class MaskWindowPanel : public QWidget {
public:
    explicit MaskWindowPanel(QWidget* parent = nullptr);
    // Wide enough for the transform and feather pairs at the shares of the box they stand at.
    QSize minimumSizeHint() const override;
    ~MaskWindowPanel() override;
    MaskWindowPanel(const MaskWindowPanel&) = delete;
    MaskWindowPanel& operator=(const MaskWindowPanel&) = delete;

    const WindowSettings& value() const { return m_value; }
    void setValue(const WindowSettings& value);
    bool isUpdating() const { return m_updating; }
    // Rows and fields to the value.
    void sync();

    std::function<void(const WindowSettings&)> changed;

    static QString name(int index, const std::vector<PowerWindow>& windows);

    // The dark rounded box with the list and the fields.
    QWidget* box() const { return m_box; }
    const std::vector<QPushButton*>& addButtons() const { return m_addButtons; }
    std::vector<MaskWindowRow*> rows() const;
    QLabel* hint() const { return m_hint; }
    const std::array<ScrubField*, 6>& transformFields() const { return m_transformFields; }
    const std::array<ScrubField*, 4>& softFields() const { return m_softFields; }
    const std::array<QLabel*, 4>& edgeLabels() const { return m_edgeLabels; }
    QPushButton* resetButton() const { return m_reset; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* header();
    QWidget* fieldPair(QLabel* caption, ScrubField* field, int spacing);
    void buildBox();
    void layoutBox();
    void layoutFeather(const QRect& inner);
    void report(const WindowSettings& next);
    void reportIf(const std::optional<WindowSettings>& next);
    void syncRows();
    void syncFields();

    WindowSettings m_value;
    bool m_updating = false;
    QWidget* m_box = nullptr;
    QWidget* m_listDocument = nullptr;
    QVBoxLayout* m_list = nullptr;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_shapesTitle = nullptr;
    QLabel* m_hint = nullptr;
    QWidget* m_separator = nullptr;
    QLabel* m_transformTitle = nullptr;
    QLabel* m_featherTitle = nullptr;
    QWidget* m_featherFrame = nullptr;
    QWidget* m_innerFrame = nullptr;
    std::array<QWidget*, 6> m_transformPairs{};
    std::array<QWidget*, 4> m_featherPairs{};
    std::vector<QPushButton*> m_addButtons;
    std::array<ScrubField*, 6> m_transformFields{};
    std::array<ScrubField*, 4> m_softFields{};
    std::array<QLabel*, 4> m_edgeLabels{};
    QPushButton* m_reset = nullptr;
};
