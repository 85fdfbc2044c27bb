/*
 * Switches a line edit between two modes, scrubbing and typing. A press only records the start;
 * moves past the threshold rewrite the text and run the action, while a release without a drag
 * calls startTyping. m_tracking and m_dragged describe the mouse gesture, and m_typing decides
 * whether the mouse goes to QLineEdit for text editing. startTyping and endTyping change m_typing,
 * the focus policy and the cursor together, so they should stay a pair.
 */
#include "app/controls/ScrubField.hpp"

#include <QEvent>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>

#include "platform/ui/NumberText.hpp"

ScrubField::ScrubField(QWidget* parent) : QLineEdit(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::SizeHorCursor);
    connect(this, &QLineEdit::editingFinished, this, [this] {
        // endTyping drops the focus, which can emit editingFinished again; m_typing is already
        // false by then, so the action runs once.
        if (!m_typing)
            return;
        endTyping();
        if (action)
            action();
    });
}

std::optional<double> ScrubField::number() const { return platform::ui::parseNumber(text().toStdString()); }

double ScrubField::scrubbed(double start, double dx, bool fine) const
{
    const double factor = fine ? kFineFactor : 1.0;
    // From 1.0 with a step of 0.01, a drag of 30 points gives 1.3, or 1.03 when fine.
    double value = start + factor * dx * step;
    value = std::max(value, range.lower);
    value = std::min(value, range.upper);
    return value;
}

void ScrubField::mousePressEvent(QMouseEvent* event)
{
    const bool editing = m_typing && hasFocus();
    if (isReadOnly() || !isEnabled() || window() == nullptr || editing || event->button() != Qt::LeftButton) {
        QLineEdit::mousePressEvent(event);
        return;
    }
    m_tracking = true;
    m_dragged = false;
    m_startX = event->scenePosition().x();
    // Text that isn't a number scrubs from 0.
    m_startValue = number().value_or(0.0);
    event->accept();
}

void ScrubField::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_tracking) {
        QLineEdit::mouseMoveEvent(event);
        return;
    }
    const double dx = event->scenePosition().x() - m_startX;
    // Once a drag has begun the threshold no longer applies, so the pointer can return to the
    // start and bring back the first value.
    if (!m_dragged && std::abs(dx) <= kDragThreshold)
        return;
    m_dragged = true;
    // Uses the whole distance from the press, so the rounding in the text doesn't add up; pressing
    // Alt midway rescales the entire drag.
    const double value = scrubbed(m_startValue, dx, event->modifiers().testFlag(Qt::AltModifier));
    setText(QString::fromStdString(platform::ui::formatFixed(value, decimals)));
    if (action)
        action();
}

void ScrubField::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_tracking) {
        QLineEdit::mouseReleaseEvent(event);
        return;
    }
    m_tracking = false;
    if (!m_dragged)
        startTyping();
}

void ScrubField::mouseDoubleClickEvent(QMouseEvent* event)
{
    // While typing, a double-click selects a word; otherwise it is a second click.
    if (m_typing && hasFocus())
        QLineEdit::mouseDoubleClickEvent(event);
    else
        mousePressEvent(event);
}

void ScrubField::startTyping()
{
    m_typing = true;
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    setFocus(Qt::MouseFocusReason);
    selectAll();
}

void ScrubField::endTyping()
{
    m_typing = false;
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::SizeHorCursor);
    clearFocus();
}

QString ScrubField::accessibilityLabel() const
{
    if (!m_accessibilityLabel.isEmpty())
        return m_accessibilityLabel;
    const QString tip = toolTip();
    const qsizetype colon = tip.indexOf(':');
    return colon < 0 ? tip : tip.left(colon);
}

void ScrubField::setAccessibilityLabel(const QString& text)
{
    m_accessibilityLabel = text;
    updateAccessibleName();
}

void ScrubField::updateAccessibleName() { setAccessibleName(accessibilityLabel()); }

bool ScrubField::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTipChange)
        updateAccessibleName();
    // Typing ends when the field loses the focus without a commit too (a click elsewhere).
    if (event->type() == QEvent::FocusOut && m_typing) {
        // QLineEdit goes first because its focus handling may emit editingFinished, which commits
        // the text through the action. Calling endTyping before it would clear m_typing and lose
        // that commit.
        const bool handled = QLineEdit::event(event);
        if (m_typing)
            endTyping();
        return handled;
    }
    return QLineEdit::event(event);
}
