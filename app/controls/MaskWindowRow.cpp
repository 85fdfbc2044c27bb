/*
 * Builds one list row and reports its clicks through the three closures, without changing any
 * shape itself. The constructor makes the widgets and their connections; present() then fills in
 * everything that depends on the shape, so it has to run before the row shows a name, a symbol or
 * an eye. A click sends the row's fixed index out, and the new state comes back through another
 * present(). The selected flag is the only display state kept here, and paintEvent() reads it.
 */
#include "app/controls/MaskWindowRow.hpp"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include "app/controls/SharedUI.hpp"
#include "platform/ui/Colors.hpp"
#include "platform/ui/Symbols.hpp"

namespace {

using platform::ui::calibratedWhite;

constexpr int kShapeBox = 24;
constexpr double kRowSymbol = 15;
constexpr double kEyeSymbol = 14;
constexpr double kTrashSymbol = 13;

} // namespace

MaskWindowRow::MaskWindowRow(int index, QWidget* parent)
    : QWidget(parent), m_index(index), m_shape(new QLabel), m_name(label(QString(), 14)),
      m_highlight(new MatteToggle(false)), m_invert(new MatteToggle(true))
{
    setAccessibleDescription(QStringLiteral("row"));
    auto* shapeBox = new QWidget;
    // The id selector limits the background to this box, so the symbol label inside does not pick
    // it up.
    shapeBox->setObjectName(QStringLiteral("shapeBox"));
    shapeBox->setAttribute(Qt::WA_StyledBackground);
    shapeBox->setStyleSheet(
        QStringLiteral("#shapeBox { background: %1; border-radius: 4px; }").arg(calibratedWhite(0.055).name()));
    shapeBox->setFixedSize(kShapeBox, kShapeBox);
    auto* centred = new QHBoxLayout(shapeBox);
    centred->setContentsMargins(0, 0, 0, 0);
    centred->addWidget(m_shape, 0, Qt::AlignCenter);

    // Ignoring the text's width lets a long name be squeezed instead of widening the row; with its
    // stretch of 1 the label takes what the fixed-size widgets leave, down to 20.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_name->setMinimumWidth(20);
    m_highlight->setToolTip(QStringLiteral("Highlight: show this shape's area in the player (the rest in gray)"));
    m_highlight->setAccessibleName(QStringLiteral("Highlight"));
    // `clicked` comes from user action and not from setChecked(), so present() can set the toggles
    // without causing a report. The closure is tested at click time, so it may be assigned after
    // construction.
    connect(m_highlight, &QAbstractButton::clicked, this, [this] {
        if (onToggle)
            onToggle(m_index, mask_window::Toggle::highlight);
    });
    m_invert->setToolTip(QStringLiteral("Invert: the flow's tools act outside this shape"));
    m_invert->setAccessibleName(QStringLiteral("Invert"));
    connect(m_invert, &QAbstractButton::clicked, this, [this] {
        if (onToggle)
            onToggle(m_index, mask_window::Toggle::invert);
    });
    m_eye = smallButton(QStringLiteral("On/off: switch this shape off without deleting it"), QStringLiteral("On"));
    connect(m_eye, &QPushButton::clicked, this, [this] {
        if (onToggle)
            onToggle(m_index, mask_window::Toggle::enabled);
    });
    m_trash = smallButton(QStringLiteral("Delete this shape"), QStringLiteral("Delete"));
    m_trash->setIcon(QIcon(platform::ui::symbolPixmap("trash", kTrashSymbol, calibratedWhite(0.45))));
    connect(m_trash, &QPushButton::clicked, this, [this] {
        if (onRemove)
            onRemove(m_index);
    });

    // The widgets above were made without a parent; adding them to this layout makes the row own
    // them.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 3, 12, 3);
    row->setSpacing(10);
    row->addWidget(shapeBox);
    // A spacer adds to the layout's own spacing of 10, which gives 16 between box and name.
    row->addSpacing(16 - 10);
    row->addWidget(m_name, 1);
    for (QWidget* button : std::initializer_list<QWidget*>{m_highlight, m_invert, m_eye, m_trash})
        row->addWidget(button);
}

QPushButton* MaskWindowRow::smallButton(const QString& tip, const QString& name)
{
    auto* button = new QPushButton;
    button->setFlat(true);
    button->setToolTip(tip);
    button->setAccessibleName(name);
    button->setFixedSize(20, 18);
    button->setIconSize({14, 14});
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    return button;
}

void MaskWindowRow::present(const PowerWindow& w, const QString& name, bool selected)
{
    m_selected = selected;
    m_shape->setPixmap(platform::ui::symbolPixmap(mask_window::symbols(w.kind).row, kRowSymbol, calibratedWhite(0.86)));
    m_shape->setAccessibleName(QString::fromUtf8(windowKind::title(w.kind)));
    m_name->setText(name);
    // Being switched off wins over being selected: a disabled shape keeps the dim label colour
    // even in the selected row.
    QPalette palette = m_name->palette();
    palette.setColor(QPalette::WindowText,
                     !w.enabled     ? platform::ui::tertiaryLabelColor()
                         : selected ? calibratedWhite(0.87)
                                    : calibratedWhite(0.73));
    m_name->setPalette(palette);
    m_highlight->setChecked(w.highlight);
    m_invert->setChecked(w.invert);
    m_eye->setIcon(QIcon(platform::ui::symbolPixmap(w.enabled ? "eye" : "eye.slash", kEyeSymbol,
                                                    calibratedWhite(w.enabled ? 0.67 : 0.4))));
    setAccessibleName(name);
    // The selection frame is painted by the row itself, so a changed flag needs a repaint of its
    // own.
    update();
}

// The buttons take their own presses, so what arrives here is a press on the bare row or on a
// label that lets it through.
void MaskWindowRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && onSelect)
        onSelect(m_index);
}

void MaskWindowRow::paintEvent(QPaintEvent*)
{
    if (!m_selected)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(accent(), 1));
    painter.setBrush(calibratedWhite(0.165));
    // The half-pixel inset keeps the one-pixel outline inside the widget: at a width of 200 the
    // path runs from 0.5 to 199.5 and the stroke covers 0 to 200.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
}
