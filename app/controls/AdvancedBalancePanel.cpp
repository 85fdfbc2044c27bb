#include "app/controls/AdvancedBalancePanel.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/controls/BalanceMaths.hpp"
#include "app/controls/MasterSliderCell.hpp"
#include "app/controls/PrimariesPanel.hpp"
#include "app/controls/SharedUI.hpp"
#include "platform/ui/Colors.hpp"
#include "platform/ui/Symbols.hpp"

namespace {

using platform::ui::calibratedWhite;

constexpr std::array<const char*, 4> kLetters{"Y", "R", "G", "B"};
constexpr int kWheelLimit = 220;

QString swatchStyle(const QColor& c)
{
    return QStringLiteral("background: %1; border: 1px solid black;").arg(c.name());
}

} // namespace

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
    m_wheel->setMinimumSize(150, 150);
    m_wheel->setMaximumSize(kWheelLimit, kWheelLimit);
    m_wheel->changed = [this](const Wheel& w) {
        AdvancedWhiteBalance next = m_value;
        next.setWheel(w.x, w.y);
        report(next);
    };
    auto* fieldRow = new QHBoxLayout;
    fieldRow->setSpacing(4);
    for (int tag = 0; tag < 4; ++tag) {
        const QString name = tag == 0 ? QStringLiteral("Y (exposure, stops)")
                                      : QString::fromLatin1(kLetters[tag]) + QStringLiteral(" (gain, stops)");
        ScrubField* field = PrimariesPanel::numberField(name, 0.005, 2);
        QPalette palette = field->palette();
        palette.setColor(QPalette::Text, PrimariesPanel::componentColor(tag));
        field->setPalette(palette);
        field->action = [this, tag] {
            report(balance_maths::committed(m_value, tag, m_fields[static_cast<size_t>(tag)]->text().toStdString()));
        };
        m_fields[static_cast<size_t>(tag)] = field;
        fieldRow->addWidget(field);
    }
    m_intensity = new ResettableSlider;
    MasterSliderCell::install(m_intensity);
    m_intensity->setRange(0, 2);
    m_intensity->setDoubleValue(1);
    m_intensity->setFixedHeight(18);
    m_intensity->setToolTip(
        QStringLiteral("Intensity: how strongly the wheel acts (1 in the middle; double-click to reset)"));
    m_intensity->setAccessibleName(QStringLiteral("Intensity"));
    const auto setIntensity = [this](double v) {
        AdvancedWhiteBalance next = m_value;
        next.intensity = balance_maths::roundedIntensity(v);
        report(next);
    };
    m_intensity->action = [this, setIntensity] { setIntensity(m_intensity->doubleValue()); };
    m_intensity->onReset = [setIntensity] { setIntensity(1); };

    auto* wheelColumn = new QWidget;
    auto* column = new QVBoxLayout(wheelColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(caption(QStringLiteral("Advanced White Balance")), 0, Qt::AlignHCenter);
    column->addWidget(m_wheel, 1, Qt::AlignHCenter);
    column->addSpacing(4);
    column->addLayout(fieldRow);
    column->addWidget(m_intensity);
    QPushButton* resetWheel = PrimariesPanel::iconButton(
        PrimariesPanel::symbol("arrow.counterclockwise.circle", "Reset", 12).value_or(QIcon()),
        QStringLiteral("Reset the wheel"), [this] {
            AdvancedWhiteBalance next = m_value;
            next.red = next.green = next.blue = 0;
            report(next);
        });
    column->addWidget(resetWheel, 0, Qt::AlignRight);

    m_picker = eyedropper();
    auto* getColor = new QHBoxLayout;
    getColor->setSpacing(8);
    getColor->addWidget(m_picker);
    getColor->addWidget(label(QStringLiteral("Get Color"), 12, calibratedWhite(0.86)));
    getColor->addStretch(1);
    auto* swatches = new QHBoxLayout;
    swatches->setSpacing(0);
    swatches->addWidget(
        swatchColumn(QStringLiteral("Neutral Gray"), QStringLiteral("Mid gray (50%) as it is"), m_neutralSwatch));
    swatches->addWidget(
        swatchColumn(QStringLiteral("Edited"), QStringLiteral("Mid gray (50%) through this tool"), m_editedSwatch));
    m_neutralSwatch->setStyleSheet(swatchStyle(QColor::fromRgbF(0.5f, 0.5f, 0.5f)));
    auto* swatchSide = new QVBoxLayout;
    swatchSide->addStretch(1);
    swatchSide->addLayout(swatches);
    swatchSide->addSpacing(14);
    swatchSide->addLayout(getColor);
    swatchSide->addStretch(1);

    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("balanceBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(
        QStringLiteral("#balanceBox { background: %1; border-radius: 5px; }").arg(calibratedWhite(0.11).name()));
    auto* inBox = new QHBoxLayout(box);
    inBox->setContentsMargins(14, 8, 14, 8);
    inBox->setSpacing(36);
    inBox->addWidget(wheelColumn, 1);
    inBox->addLayout(swatchSide, 1);
    inBox->addStretch(1);

    m_columnPicker = eyedropper();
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
    left->addWidget(box, 1);
    auto* whole = new QHBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->setSpacing(24);
    whole->addLayout(left, 1);
    whole->addLayout(right);
    showPicker();
    sync();
}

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

QWidget* AdvancedBalancePanel::swatchColumn(const QString& name, const QString& tip, QWidget*& swatch)
{
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QLabel* title = label(name, 12, platform::ui::labelColor());
    title->setToolTip(tip);
    swatch = new QWidget;
    swatch->setAttribute(Qt::WA_StyledBackground);
    swatch->setToolTip(tip);
    swatch->setAccessibleName(name);
    swatch->setFixedSize(69, 80);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addWidget(swatch, 0, Qt::AlignHCenter);
    return holder;
}

void AdvancedBalancePanel::setValue(const AdvancedWhiteBalance& value)
{
    m_value = value;
    if (!m_updating)
        sync();
}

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
        if (!field->isTyping())
            field->setText(QString::fromStdString(balance_maths::fieldText(balance_maths::displayed(m_value, tag))));
    }
    m_intensity->setDoubleValue(m_value.intensity);
    m_editedSwatch->setStyleSheet(swatchStyle(editedGray(m_value)));
}

void AdvancedBalancePanel::showPicker()
{
    m_columnPicker->setChecked(m_picker->isChecked());
    const QColor tint = m_picker->isChecked() ? accent() : platform::ui::secondaryLabelColor();
    for (QPushButton* button : {m_picker, m_columnPicker})
        button->setIcon(QIcon(platform::ui::symbolPixmap("eyedropper", 15, tint)));
}

void AdvancedBalancePanel::pressPicker(QPushButton* pressed)
{
    m_picker->setChecked(pressed->isChecked());
    if (pickerChanged)
        pickerChanged();
}
