/*
 * Lays out the toggle buttons by hand on a painted bar and recolours their icons as panels show
 * and hide. Buttons, source images and on states sit in three parallel vectors sharing one index,
 * the item's place in the configured list. The black source images are kept so that each change of
 * state tints afresh from them. A click only runs the item's action; the button's look changes
 * when set is called.
 */
#include "app/shell/PanelToggleBar.hpp"

#include <QFrame>
#include <QPainter>
#include <QPixmap>
#include <stdexcept>

#include "app/shell/PanelIcons.hpp"
#include "platform/ui/Colors.hpp"
#include "platform/ui/Symbols.hpp"

namespace {
constexpr double kBarWhite = 0.16;
constexpr double kSeparatorWhite = 0.3;
constexpr double kCornerRadius = 14;
} // namespace

PanelToggleBar::PanelToggleBar(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(barHeight);
    setFixedWidth(2 * inset);
}

QColor PanelToggleBar::iconOn() { return platform::ui::calibratedWhite(0.88); }

QColor PanelToggleBar::iconOff() { return platform::ui::calibratedWhite(0.36); }

void PanelToggleBar::configure(const std::vector<Item>& items)
{
    // x is the left edge of the next piece. Three items give 4 + 46 + 1 + 46 + 1 + 46 = 144, and
    // with the closing inset a bar 148 wide. Positions restart at the inset, so a second call
    // would lay its pieces over the first ones.
    int x = inset;
    for (const Item& item : items) {
        if (!m_buttons.empty()) {
            auto* separator = new QFrame(this);
            separator->setAutoFillBackground(true);
            QPalette palette = separator->palette();
            palette.setColor(QPalette::Window, platform::ui::calibratedWhite(kSeparatorWhite));
            separator->setPalette(palette);
            separator->setGeometry(x, separatorInset, 1, barHeight - 2 * separatorInset);
            x += 1;
        }
        auto* button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setIconSize(QSize(panels::iconWidth, panels::iconHeight));
        button->setToolTip(item.toolTip);
        button->setAccessibleName(item.toolTip);
        button->setGeometry(x, 0, buttonWidth, barHeight);
        button->setStyleSheet("QToolButton { border: none; background: transparent; }");
        if (item.action)
            connect(button, &QToolButton::clicked, this, [action = item.action] { action(); });
        x += buttonWidth;
        m_buttons.push_back(button);
        m_images.push_back(item.image);
        m_on.push_back(true);
        // Has to follow the three push_backs, since tint reads all the vectors at this index.
        // Every button starts as on until set says otherwise.
        tint(int(m_buttons.size()) - 1, true);
    }
    setFixedWidth(x + inset);
}

void PanelToggleBar::set(int index, bool on, const QString& toolTip)
{
    // An unknown index throws here, before anything is changed, whereas isOn answers false for
    // one.
    if (index < 0 || index >= int(m_buttons.size()))
        throw std::out_of_range("PanelToggleBar::set: no button " + std::to_string(index));
    tint(index, on);
    m_buttons[std::size_t(index)]->setToolTip(toolTip);
    m_buttons[std::size_t(index)]->setAccessibleName(toolTip);
}

bool PanelToggleBar::isOn(int index) const
{
    return index >= 0 && index < int(m_on.size()) && m_on[std::size_t(index)];
}

void PanelToggleBar::tint(int index, bool on)
{
    // The state is recorded before the image is looked at, so isOn is right even for a button
    // without a picture.
    m_on[std::size_t(index)] = on;
    const std::optional<QImage>& image = m_images[std::size_t(index)];
    if (!image)
        return;
    QImage tinted = platform::ui::tinted(*image, on ? iconOn() : iconOff());
    // Gives the tinted picture its source's pixel ratio, so the icon keeps its size in points and
    // stays sharp on dense screens.
    tinted.setDevicePixelRatio(image->devicePixelRatio());
    m_buttons[std::size_t(index)]->setIcon(QIcon(QPixmap::fromImage(tinted)));
}

void PanelToggleBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(platform::ui::calibratedWhite(kBarWhite));
    // The radius is half the bar's height of 28, so the ends are half circles.
    painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
}
