/*
 * Builds the white-balance tab and runs its edit loop. The wheel, number fields, slider and reset
 * buttons each make an altered balance and hand it to report(), which stores it in m_value, tells
 * the host and redraws the controls through sync(). While the host is being told, m_updating holds
 * back redraws, so the host may call setValue() from inside `changed`. The two eyedroppers share
 * one checked state, kept in m_picker; a press passes it there and notifies the host, and
 * showPicker() brings the second button and both tints into line.
 */
#include "app/controls/AdvancedBalancePanel.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/controls/BalanceLayout.hpp"
#include "app/controls/BalanceMaths.hpp"
#include "app/controls/MasterSliderCell.hpp"
#include "app/controls/PrimariesPanel.hpp"
#include "app/controls/SharedUI.hpp"
#include "app/controls/WheelColumn.hpp"
#include "platform/ui/Colors.hpp"
#include "platform/ui/Symbols.hpp"

namespace {

using platform::ui::calibratedWhite;

// Indexed by the field tag, 0 to 3, the same numbering that balance_maths::displayed() and
// committed() use; reordering one means reordering all.
constexpr std::array<const char*, 4> kLetters{"Y", "R", "G", "B"};

QString swatchStyle(const QColor& c)
{
    return QStringLiteral("background: %1; border: 1px solid black;").arg(c.name());
}

} // namespace

// The components arrive already limited to 0...1, with NaN turned into 0, so they are within the
// range fromRgbF() accepts.
QColor AdvancedBalancePanel::editedGray(const AdvancedWhiteBalance& value)
{
    const std::array<double, 3> c = balance_maths::editedGray(value);
    return QColor::fromRgbF(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]));
}

AdvancedBalancePanel::AdvancedBalancePanel(QWidget* parent) : QWidget(parent)
{
    m_wheel = new WheelView;
    m_wheel->setToolTip(
        QStringLiteral("Drag to change the color (double-click to center). The brightness of neutral gray stays."));
    m_wheel->setAccessibleName(QStringLiteral("Advanced White Balance Wheel"));
    // Starts from a copy of m_value, so whatever setWheel() leaves alone survives a drag. Only x
    // and y of the wheel are taken.
    m_wheel->changed = [this](const Wheel& w) {
        AdvancedWhiteBalance next = m_value;
        next.setWheel(w.x, w.y);
        report(next);
    };
    for (int tag = 0; tag < 4; ++tag) {
        const QString name = tag == 0 ? QStringLiteral("Y (exposure, stops)")
                                      : QString::fromLatin1(kLetters[tag]) + QStringLiteral(" (gain, stops)");
        ScrubField* field = PrimariesPanel::numberField(name, 0.005, 2);
        QPalette palette = field->palette();
        palette.setColor(QPalette::Text, PrimariesPanel::componentColor(tag));
        field->setPalette(palette);
        // The text is read when the action runs, not when the field is made. The tag is captured
        // by value because the loop variable no longer exists by then.
        field->action = [this, tag] {
            report(balance_maths::committed(m_value, tag, m_fields[static_cast<size_t>(tag)]->text().toStdString()));
        };
        m_fields[static_cast<size_t>(tag)] = field;
    }
    m_intensity = new ResettableSlider;
    MasterSliderCell::install(m_intensity);
    m_intensity->setRange(0, 2);
    m_intensity->setDoubleValue(1);
    m_intensity->setFixedHeight(18);
    m_intensity->setToolTip(
        QStringLiteral("Intensity: how strongly the wheel acts (1 in the middle; double-click to reset)"));
    m_intensity->setAccessibleName(QStringLiteral("Intensity"));
    // Shared by dragging and resetting, so both store a value rounded to two decimals: 1.234
    // becomes 1.23. The handlers below copy this lambda, since the local one ends with the
    // constructor.
    const auto setIntensity = [this](double v) {
        AdvancedWhiteBalance next = m_value;
        next.intensity = balance_maths::roundedIntensity(v);
        report(next);
    };
    m_intensity->action = [this, setIntensity] { setIntensity(m_intensity->doubleValue()); };
    m_intensity->onReset = [setIntensity] { setIntensity(1); };

    QPushButton* resetWheel = PrimariesPanel::iconButton(
        PrimariesPanel::symbol("arrow.counterclockwise.circle", "Reset", 12).value_or(QIcon()),
        QStringLiteral("Reset the wheel"), [this] {
            AdvancedWhiteBalance next = m_value;
            // Clears only the three gains; the exposure and the intensity stay as they were.
            next.red = next.green = next.blue = 0;
            report(next);
        });
    QLabel* title = caption(QStringLiteral("Advanced White Balance"));
    title->setAlignment(Qt::AlignCenter);
    auto* wheelColumn = new WheelColumn(title, m_wheel, {m_fields.begin(), m_fields.end()}, m_intensity, resetWheel,
                                        PrimariesPanel::fieldRowMinimum);

    m_box = new QWidget;
    // The wheel takes the first of four equal columns; the swatches follow its size.
    QHBoxLayout* wheelRow = wheel_column::boxRow(m_box);
    wheelRow->addWidget(wheelColumn, 1);
    for (int i = 0; i < 3; ++i)
        wheelRow->addWidget(new QWidget, 1);

    // A child of the box but not added to its row, because placeSwatches() sets its geometry by
    // hand; the "Get Color" row below is handled the same way.
    m_swatchPair = new QWidget(m_box);
    auto* swatches = new QHBoxLayout(m_swatchPair);
    swatches->setContentsMargins(0, 0, 0, 0);
    swatches->setSpacing(0);
    // swatchColumn() fills in the swatch pointer through its last argument, so both calls must
    // come before anything styles the swatches.
    swatches->addWidget(
        swatchColumn(QStringLiteral("Neutral Gray"), QStringLiteral("Mid gray (50%) as it is"), m_neutralSwatch));
    swatches->addWidget(
        swatchColumn(QStringLiteral("Edited"), QStringLiteral("Mid gray (50%) through this tool"), m_editedSwatch));
    // Set once, as this swatch never depends on the balance: 0.5 gives #808080. The edited one is
    // restyled on each sync().
    m_neutralSwatch->setStyleSheet(swatchStyle(QColor::fromRgbF(0.5f, 0.5f, 0.5f)));
    m_picker = eyedropper();
    m_getColorRow = new QWidget(m_box);
    auto* getColor = new QHBoxLayout(m_getColorRow);
    getColor->setContentsMargins(0, 0, 0, 0);
    getColor->setSpacing(8);
    getColor->addWidget(m_picker);
    getColor->addWidget(label(QStringLiteral("Get Color"), 12, calibratedWhite(0.86)));
    // The rectangle is in the wheel column's coordinates, while the swatches are placed in the
    // box's. Only the corner needs mapping; the size is the same in both.
    wheelColumn->wheelPlaced = [this, wheelColumn](const QRect& wheel) {
        placeSwatches(QRect(wheelColumn->mapTo(m_box, wheel.topLeft()), wheel.size()));
    };

    m_columnPicker = eyedropper();
    // Replaces the whole balance with a default one, exposure and intensity included, unlike the
    // wheel's own reset.
    QPushButton* resetAllButton = PrimariesPanel::iconButton(
        QIcon(
            platform::ui::symbolPixmap("arrow.counterclockwise.circle.fill", 15, platform::ui::secondaryLabelColor())),
        QStringLiteral("Reset Advanced White Balance"), [this] { report(AdvancedWhiteBalance()); });
    auto* right = new QVBoxLayout;
    right->setSpacing(10);
    right->addWidget(m_columnPicker, 0, Qt::AlignHCenter);
    right->addWidget(resetAllButton, 0, Qt::AlignHCenter);
    right->addStretch(1);

    auto* left = new QVBoxLayout;
    left->setContentsMargins(0, 17 + 12, 0, 31);
    left->addWidget(m_box, 1);
    auto* whole = new QHBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->setSpacing(24);
    whole->addLayout(left, 1);
    whole->addLayout(right);
    // These come last because they use the eyedroppers, fields, slider and edited swatch made
    // above. The eyedroppers were made with empty icons and get their real ones here.
    showPicker();
    sync();
}

// The click is connected here rather than passed to iconButton(), because the handler needs the
// button's own pointer, which exists only after that call returns. Being checkable, the button has
// already flipped its state when clicked() arrives, so pressPicker() reads the new one.
QPushButton* AdvancedBalancePanel::eyedropper()
{
    QPushButton* button = PrimariesPanel::iconButton(
        QIcon(),
        QStringLiteral(
            "Get Color: click something that should be gray or white in the player; the wheel makes it neutral"),
        nullptr);
    button->setAccessibleName(QStringLiteral("Get Color"));
    button->setCheckable(true);
    connect(button, &QPushButton::clicked, this, [this, button] { pressPicker(button); });
    return button;
}

// Returns the holder for the layout and hands the swatch itself back through the reference, so
// that the caller can size and colour it later.
QWidget* AdvancedBalancePanel::swatchColumn(const QString& name, const QString& tip, QWidget*& swatch)
{
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QLabel* title = label(name, 12, platform::ui::labelColor());
    title->setToolTip(tip);
    swatch = new QWidget;
    // Makes the widget paint the background and border its style sheet gives.
    swatch->setAttribute(Qt::WA_StyledBackground);
    swatch->setToolTip(tip);
    swatch->setAccessibleName(name);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addWidget(swatch, 0, Qt::AlignHCenter);
    return holder;
}

void AdvancedBalancePanel::placeSwatches(const QRect& wheel)
{
    // Grows to the largest width and the largest height among the titles, which may come from
    // different labels: 70x15 and 40x16 give 70x16.
    QSize title;
    for (const QLabel* name : m_swatchPair->findChildren<QLabel*>())
        title = title.expandedTo(name->sizeHint());
    const balance_layout::Swatches placed =
        balance_layout::swatches(wheel, m_box->width(), title, m_getColorRow->sizeHint());
    for (QWidget* swatch : {m_neutralSwatch, m_editedSwatch})
        swatch->setFixedSize(placed.swatch);
    m_swatchPair->setGeometry(placed.pair);
    m_getColorRow->setGeometry(placed.getColor);
}

// The value is stored even while report() is notifying the host; only the redraw is left out,
// since report() ends with one.
void AdvancedBalancePanel::setValue(const AdvancedWhiteBalance& value)
{
    m_value = value;
    if (!m_updating)
        sync();
}

// The first setValue() shows the edit before the host hears of it. If the host answers with
// another value, that one replaces m_value, and the closing sync() shows it.
void AdvancedBalancePanel::report(const AdvancedWhiteBalance& next)
{
    setValue(next);
    m_updating = true;
    if (changed)
        changed(m_value);
    m_updating = false;
    sync();
}

void AdvancedBalancePanel::sync()
{
    m_wheel->setValue(balance_maths::ball(m_value));
    for (int tag = 0; tag < 4; ++tag) {
        ScrubField* field = m_fields[static_cast<size_t>(tag)];
        // A field being typed in keeps its text, which would otherwise be overwritten in
        // mid-entry. The others show gains times intensity, so a red gain of 0.5 at intensity 1.2
        // reads 0.60.
        if (!field->isTyping())
            field->setText(QString::fromStdString(balance_maths::fieldText(balance_maths::displayed(m_value, tag))));
    }
    m_intensity->setDoubleValue(m_value.intensity);
    m_editedSwatch->setStyleSheet(swatchStyle(editedGray(m_value)));
}

// To be called after m_picker's checked state changes. setChecked() does not emit clicked(), so
// this cannot start another round of pickerChanged.
void AdvancedBalancePanel::showPicker()
{
    m_columnPicker->setChecked(m_picker->isChecked());
    const QColor tint = m_picker->isChecked() ? accent() : platform::ui::secondaryLabelColor();
    for (QPushButton* button : {m_picker, m_columnPicker})
        button->setIcon(QIcon(platform::ui::symbolPixmap("eyedropper", 15, tint)));
}

// Copies the new state to m_picker, which changes nothing when that was the button pressed. The
// host can therefore read picker() whichever one was used; tinting is left to showPicker().
void AdvancedBalancePanel::pressPicker(QPushButton* pressed)
{
    m_picker->setChecked(pressed->isChecked());
    if (pickerChanged)
        pickerChanged();
}
