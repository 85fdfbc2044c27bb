#pragma once
// The header's strip of panel toggles: one image button per panel, separated by thin lines on a
// rounded dark bar; a shown panel's button is light, a hidden one's dim.

#include <QColor>
#include <QImage>
#include <QString>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class PanelToggleBar : public QWidget {
public:
    struct Item {
        std::optional<QImage> image;
        QString toolTip;
        std::function<void()> action;
    };

    static constexpr int barHeight = 28;
    static constexpr int buttonWidth = 46;
    static constexpr int inset = 4;
    static constexpr int separatorInset = 6;

    explicit PanelToggleBar(QWidget* parent = nullptr);

    static QColor iconOn();
    static QColor iconOff();

    // Builds one button per item; called once.
    void configure(const std::vector<Item>& items);
    // Tints button `index` for a shown (on) or hidden panel and sets its tooltip.
    void set(int index, bool on, const QString& toolTip);
    const std::vector<QToolButton*>& buttons() const { return m_buttons; }
    bool isOn(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void tint(int index, bool on);

    std::vector<QToolButton*> m_buttons;
    std::vector<std::optional<QImage>> m_images;
    std::vector<bool> m_on;
};
