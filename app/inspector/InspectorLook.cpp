/*
 * Gives plain Qt widgets the inspector's appearance: painted backgrounds, text colours, field
 * styling and stack layouts. A background is a separate RoundedPanel child that an event filter
 * keeps at the size of its view. The other helpers set palettes, fonts or alignment once, on the
 * widget they are given.
 */
#include "app/inspector/InspectorLook.hpp"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/controls/ScrubField.hpp"
#include "app/controls/StackView.hpp"
#include "platform/ui/Colors.hpp"
#include "platform/ui/Fonts.hpp"

namespace inspector_look {

RoundedPanel::RoundedPanel(const QColor& color, double radius, QWidget* parent)
    : QWidget(parent), m_color(color), m_radius(radius)
{
}

void RoundedPanel::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void RoundedPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.fillPath(path, m_color);
}

void paintBackground(QWidget* view, const QColor& color, double radius)
{
    // A child behind everything else keeps the children's own looks untouched.
    auto* back = new RoundedPanel(color, radius, view);
    back->setObjectName("background");
    // Without this the panel would take clicks meant for the view behind it.
    back->setAttribute(Qt::WA_TransparentForMouseEvents);
    back->lower();
    // The filter is a child of the panel and the panel a child of the view, so all three are
    // destroyed together and the stored pointer needs no separate cleanup.
    struct Follow : QObject {
        QWidget* back;
        explicit Follow(QWidget* b) : QObject(b), back(b) { }
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
                back->setGeometry(static_cast<QWidget*>(watched)->rect());
                // Lowering again keeps the panel beneath siblings that were lowered after it.
                back->lower();
            }
            // Returning false lets the view handle the event as usual.
            return false;
        }
    };
    view->installEventFilter(new Follow(back));
    // The filter sees later events only, so the current size has to be applied here.
    back->setGeometry(view->rect());
}

void setTextColor(QWidget* view, const QColor& color)
{
    QPalette palette = view->palette();
    // Labels draw with WindowText, buttons with ButtonText and entry fields with Text, so setting
    // all three covers each sort of view.
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    palette.setColor(QPalette::Text, color);
    view->setPalette(palette);
}

void styleValueField(ScrubField* field, int width)
{
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setFont(platform::ui::monospacedDigitFont(11));
    field->setFrame(false);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, platform::ui::calibratedWhite(0.045));
    field->setPalette(palette);
    field->setAutoFillBackground(true);
    field->setFixedWidth(width);
}

StackView* captionLine(QWidget* caption, QWidget* control, double spacing)
{
    auto* line = new StackView;
    line->setVertical(false);
    line->setSpacing(spacing);
    line->addView(caption);
    line->addFlexibleSpace();
    line->addView(control);
    return line;
}

void fillWidth(StackView* stack)
{
    QBoxLayout* layout = stack->boxLayout();
    // Flexible spaces have no widget and are skipped. An empty alignment lets an item fill its
    // cell. Only items already in the stack are changed, so call this after adding them.
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget* widget = layout->itemAt(i)->widget())
            layout->setAlignment(widget, Qt::Alignment());
}

} // namespace inspector_look
