/*
 * Keeps m_selected, the buttons' checked states and their looks in step. A click runs pick, which
 * goes through setSelectedSegment and then calls the action, so the host reads the new index. A
 * button's index is its place in m_buttons, fixed when it is added; the widget owns the buttons as
 * their parent.
 */
#include "app/controls/SegmentColumn.hpp"

#include <QVBoxLayout>

namespace {

constexpr int kButtonHeight = 22;
constexpr int kSpacing = 6;

} // namespace

SegmentColumn::SegmentColumn(int selected, QWidget* parent) : QWidget(parent), m_selected(selected)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpacing);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QPushButton* SegmentColumn::addButton(const QString& title, int width, const QString& accessibleName)
{
    auto* button = new QPushButton(title, this);
    button->setFlat(true);
    button->setCheckable(true); // the checked state tells assistive tools which one is selected
    button->setFixedSize(width, kButtonHeight);
    button->setAccessibleName(accessibleName);
    const int index = static_cast<int>(m_buttons.size());
    connect(button, &QPushButton::clicked, this, [this, index] { pick(index); });
    layout()->addWidget(button);
    m_buttons.push_back(button);
    return button;
}

void SegmentColumn::setSelectedSegment(int index)
{
    // Stored before restyle, so the subclass can read the new selection there.
    m_selected = index;
    restyle();
    // A checkable button toggles itself when clicked, so clicking the selected one would uncheck
    // it; this loop checks it again. An index outside the column leaves them all unchecked.
    for (size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setChecked(static_cast<int>(i) == m_selected);
}

void SegmentColumn::setToolTip(const QString& text, int segment)
{
    if (segment >= 0 && static_cast<size_t>(segment) < m_buttons.size())
        m_buttons[segment]->setToolTip(text);
}

void SegmentColumn::style(QPushButton* button, const QColor& background, const QColor& text, int size, int weight)
{
    // The first arg call fills %1 and %2, and the next two fill %3 and %4, so their order matters.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 4px;"
                                         " font-size: %3pt; font-weight: %4; padding: 0; }")
                              .arg(background.name(QColor::HexArgb), text.name(QColor::HexArgb))
                              .arg(size)
                              .arg(weight));
}

void SegmentColumn::pick(int index)
{
    setSelectedSegment(index);
    if (action)
        action();
}
