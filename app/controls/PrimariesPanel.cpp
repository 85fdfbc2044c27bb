/*
 * Builds the palette's widgets once, then keeps them in step with a single ResolvePrimaries value.
 * An edit callback hands that value to primaries_maths, gets a new one back and passes it to
 * store, which refreshes the controls through sync and then calls `changed`. Wheel columns are
 * known by index 0...3, and kinds() turns the index into a Kind for the current mode, so the same
 * widgets serve both modes. The constructor has to fill the widget vectors and maps before its
 * closing sync, which indexes into them.
 */
#include "app/controls/PrimariesPanel.hpp"

#include <QFont>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "app/controls/MasterSliderCell.hpp"
#include "app/controls/SharedUI.hpp"
#include "app/controls/WheelColumn.hpp"
#include "platform/ui/Colors.hpp"
#include "platform/ui/Fonts.hpp"
#include "platform/ui/Symbols.hpp"

namespace {

using platform::ui::calibratedWhite;
using primaries_maths::Kind;

// The name is the caption, the key into m_top and m_bars, and the word that topValue, topFraction
// and withTop look up, so one spelling has to hold in all of them.
struct TopParameter {
    const char* name;
    double step;
    int decimals;
    ValueBar::Style style;
};

// The order decides the placing: the constructor puts entries 0...5 in the top row, 6 and 7 in the
// second row for log mode, and 8 and 9 there for the primaries mode. An entry inserted in the
// middle shifts these groups.
constexpr std::array<TopParameter, 10> kTopParameters{{
    {"Contrast", 0.005, 3, ValueBar::Style::luminance},
    {"Mid/Detail", 0.5, 2, ValueBar::Style::luminance},
    {"Pivot", 0.002, 3, ValueBar::Style::luminance},
    {"Saturation", 0.25, 2, ValueBar::Style::rainbow},
    {"Temp", 10, 1, ValueBar::Style::temperature},
    {"Tint", 0.25, 2, ValueBar::Style::tint},
    {"Low Range", 0.002, 3, ValueBar::Style::luminance},
    {"High Range", 0.002, 3, ValueBar::Style::luminance},
    {"Shadows", 0.5, 2, ValueBar::Style::luminance},
    {"Highlights", 0.5, 2, ValueBar::Style::luminance},
}};

constexpr std::array<const char*, 4> kComponents{"Y", "R", "G", "B"};
constexpr double kWheelStep = 0.005;
constexpr double kOffsetStep = 0.1;
constexpr int kSecondStripHeight = 31;
constexpr int kSecondRowMiddle = 13;

// An unset optional reads as 0, the same number withTop stores as none.
double topValue(const ResolvePrimaries& p, const std::string& name)
{
    if (name == "Contrast")
        return p.contrast;
    if (name == "Mid/Detail")
        return p.midDetail.value_or(0);
    if (name == "Pivot")
        return p.pivot;
    if (name == "Temp")
        return p.temperature.value_or(0);
    if (name == "Tint")
        return p.tint.value_or(0);
    if (name == "Low Range")
        return p.lowRange;
    if (name == "High Range")
        return p.highRange;
    if (name == "Shadows")
        return p.shadows.value_or(0);
    if (name == "Highlights")
        return p.highlights.value_or(0);
    // Saturation has no test of its own: it is what any unmatched name falls through to, so a new
    // table entry needs a branch above.
    return p.saturation;
}

// Mixes 80% of the colour with 20% white, so a channel at 0 rises to 0.2 and one at 1 stays at 1.
// The red's green channel, 0x3b or about 0.23, becomes about 0.39.
QColor blendedWithWhite(const QColor& c)
{
    return QColor::fromRgbF(static_cast<float>(c.redF() * 0.8 + 0.2), static_cast<float>(c.greenF() * 0.8 + 0.2),
                            static_cast<float>(c.blueF() * 0.8 + 0.2));
}

// In the order of kComponents: Y, R, G, B.
constexpr std::array<QRgb, 4> kComponentColours{0xffffffff, 0xffff3b30, 0xff28cd41, 0xff007aff};

QString number(double v, int decimals) { return QString::fromStdString(primaries_maths::fieldText(v, decimals)); }

void setTint(QPushButton* button, const char* name, const QColor& tint, double size)
{
    button->setIcon(QIcon(platform::ui::symbolPixmap(name, size, tint)));
}

} // namespace

QColor PrimariesPanel::componentColor(int i)
{
    // at() throws for an index outside 0...3 instead of reading past the table.
    return blendedWithWhite(QColor::fromRgba(kComponentColours.at(static_cast<size_t>(i))));
}

// The field comes back without a parent; the layout it is added to gives it one. Its height
// follows the text size: 10 gives 16, 11 gives 17.
ScrubField* PrimariesPanel::numberField(const QString& prefix, double step, int decimals, int width, double size)
{
    auto* field = new ScrubField;
    field->step = step;
    field->decimals = decimals;
    field->setToolTip(prefix + ": drag to change (Option for fine steps), click to type");
    field->setAlignment(Qt::AlignCenter);
    field->setFont(platform::ui::monospacedDigitFont(size));
    field->setFrame(false);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text, platform::ui::labelColor());
    field->setPalette(palette);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border-radius: 3px; padding: 0; }")
                             .arg(calibratedWhite(0.045).name()));
    field->setAccessibilityLabel(prefix);
    field->setFixedSize(width, static_cast<int>(size + 6));
    return field;
}

// An empty action leaves the button unconnected. Otherwise the lambda owns the action and lives as
// long as the button does.
QPushButton* PrimariesPanel::iconButton(const QIcon& image, const QString& text, std::function<void()> action)
{
    auto* button = new QPushButton;
    button->setIcon(image);
    button->setIconSize({16, 16});
    button->setFlat(true);
    button->setToolTip(text);
    button->setAccessibleName(text);
    button->setFixedSize(20, 20);
    if (action)
        connect(button, &QPushButton::clicked, button, [action = std::move(action)] { action(); });
    return button;
}

// A null icon becomes an empty optional, so the caller picks the fallback, as wheelColumn does
// with value_or.
std::optional<QIcon> PrimariesPanel::symbol(const char* name, const QString&, double size)
{
    const QIcon icon = platform::ui::symbolIcon(name, size);
    return icon.isNull() ? std::nullopt : std::optional<QIcon>(icon);
}

// Drawn on the first call and shared from then on. It paints on a QPixmap, so that call has to
// come after the GUI application exists. The black is only a mask for sync, which recolours the
// picture for the current mode.
const QIcon& PrimariesPanel::logIcon()
{
    static const QIcon icon = [] {
        QPixmap picture(20, 20);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        // The circle 4 points above the bottom edge, the text below it to the right.
        painter.drawPixmap(QRectF(0, 1, 15, 15), platform::ui::symbolPixmap("smallcircle.filled.circle", 13, Qt::black),
                           QRectF());
        QFont font = platform::ui::systemFont(7);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(9, 20), QStringLiteral("log"));
        // Painting ends before the icon takes its copy, so the copy holds the finished picture.
        painter.end();
        QIcon made(picture);
        return made;
    }();
    return icon;
}

PrimariesPanel::PrimariesPanel(QWidget* parent) : QWidget(parent)
{
    auto* topRow = new QHBoxLayout;
    topRow->setSpacing(24);
    topRow->addStretch(1);
    for (size_t i = 0; i < 6; ++i)
        topRow->addWidget(topParameter(kTopParameters[i].name, kTopParameters[i].step, kTopParameters[i].decimals,
                                       kTopParameters[i].style));

    m_legacyRow = new QWidget;
    auto* legacy = new QHBoxLayout(m_legacyRow);
    legacy->setContentsMargins(0, 0, 0, 0);
    legacy->setSpacing(6);
    legacy->addWidget(label(QStringLiteral("This flow also has the earlier Quorin Pro wheels."), 11));
    auto* clear = new QPushButton(QStringLiteral("Clear Old Wheels"));
    clear->setToolTip(
        QStringLiteral("Remove the earlier Quorin Pro wheels from this flow (the Primaries palette stays)"));
    // clearLegacy is looked up at the click, so it may be assigned after construction. The click
    // does not hide the row; that takes a call to setLegacyWheels(false).
    connect(clear, &QPushButton::clicked, this, [this] {
        if (clearLegacy)
            clearLegacy();
    });
    legacy->addWidget(clear);
    // Matches m_legacyWheels, which starts false.
    m_legacyRow->hide();

    auto* secondRow = new QHBoxLayout;
    secondRow->setSpacing(24);
    secondRow->addWidget(m_legacyRow);
    secondRow->addStretch(1);
    // The remaining four share this row but never show together: sync shows 6 and 7 in log mode, 8
    // and 9 otherwise.
    for (size_t i = 6; i < kTopParameters.size(); ++i) {
        QWidget* parameter = topParameter(kTopParameters[i].name, kTopParameters[i].step, kTopParameters[i].decimals,
                                          kTopParameters[i].style);
        secondRow->addWidget(parameter);
        (i < 8 ? m_logOnly : m_primaryOnly).push_back(parameter);
    }

    auto* wheelArea = new QWidget;
    QHBoxLayout* wheelStack = wheel_column::boxRow(wheelArea);
    // Built in the order 0...3, because wheelColumn appends to the vectors and its k has to equal
    // the index it lands on.
    for (int k = 0; k < 4; ++k)
        wheelStack->addWidget(wheelColumn(k), 1);

    // The second row's middle 13 above the panel's bottom, the wheel area's bottom 31 above it.
    auto* secondStrip = new QWidget;
    secondStrip->setFixedHeight(kSecondStripHeight);
    auto* strip = new QVBoxLayout(secondStrip);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->addStretch(1);
    strip->addLayout(secondRow);
    // Lifts the row until its middle is 13 above the bottom. A row 21 high has an integer half of
    // 10 and gets 3 below it; from 26 up the spacing is 0.
    strip->addSpacing(std::max(0, kSecondRowMiddle - secondRow->sizeHint().height() / 2));
    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    left->addLayout(topRow);
    left->addSpacing(12);
    left->addWidget(wheelArea, 1);
    left->addWidget(secondStrip);
    auto* whole = new QHBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->setSpacing(24);
    whole->addLayout(left, 1);
    whole->addWidget(sideColumn(), 0, Qt::AlignTop);
    // Comes last, since it writes to every control built above.
    sync();
}

// Builds one parameter with its field, caption and bar, and registers field and bar under the name
// for sync and commitTop.
QWidget* PrimariesPanel::topParameter(const char* name, double step, int decimals, ValueBar::Style style)
{
    const QString title = QString::fromLatin1(name);
    ScrubField* field = numberField(title, step, decimals, 44, 11);
    field->setFixedHeight(17);
    // The callback keeps its own string, which also serves as the map key.
    const std::string key = name;
    field->action = [this, key] { commitTop(key); };
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 4);
    row->setSpacing(6);
    row->addWidget(field);
    row->addWidget(label(title, 11));
    // The bar is a child of the box but not in its layout, so it is placed by hand. That relies on
    // the row's zero left and top margins, which start the field at the box's corner.
    auto* bar = new ValueBar(box);
    bar->setStyle(style);
    // Under the field, 3 points below it and 5 points in from either end.
    bar->setGeometry(5, 17 + 3, 44 - 10, 3);
    m_top[key] = field;
    m_bars[key] = bar;
    return box;
}

// Builds column k and appends its parts to four parallel vectors. The callbacks capture k and not
// a Kind, so an edit reaches whichever wheel the column shows at that moment.
QWidget* PrimariesPanel::wheelColumn(int k)
{
    QLabel* title = caption(QString());
    title->setAlignment(Qt::AlignCenter);
    auto* wheel = new WheelView;
    wheel->changed = [this, k](const Wheel& value) { moveBall(k, value); };
    std::array<ScrubField*, 4> fields{};
    for (int i = 0; i < 4; ++i) {
        fields[i] = numberField(QString::fromLatin1(kComponents[i]), kWheelStep, 2, wheelFieldWidth, 10);
        fields[i]->setFixedHeight(16);
        // Replaces the plain label colour from numberField with the component's own.
        QPalette palette = fields[i]->palette();
        palette.setColor(QPalette::Text, componentColor(i));
        fields[i]->setPalette(palette);
        fields[i]->action = [this, k, i] { commitField(k, i); };
    }
    // The range of -1...1 lasts only until the first sync, which sets the one for the column's
    // kind.
    auto* master = new ValueSlider(0, -1, 1);
    MasterSliderCell::install(master);
    master->setFixedHeight(18);
    master->action = [this, k] { moveMaster(k); };
    // Reset sends a default Wheel along the same path as a drag of the ball.
    QPushButton* reset = iconButton(symbol("arrow.counterclockwise.circle", "Reset", 12).value_or(QIcon()),
                                    QStringLiteral("Reset this wheel"), [this, k] { moveBall(k, Wheel()); });
    auto* column = new WheelColumn(title, wheel, {fields.begin(), fields.end()}, master, reset, fieldRowMinimum);
    m_wheels.push_back(wheel);
    m_titles.push_back(title);
    m_fields.push_back(fields);
    m_masters.push_back(master);
    return column;
}

QWidget* PrimariesPanel::sideColumn()
{
    auto* side = new QWidget;
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // Starts without an icon because sync draws it, bright or dim, on each refresh.
    QPushButton* primary = iconButton(QIcon(), QStringLiteral("Primaries Wheels"), [this] { setLogMode(false); });
    QPushButton* log = iconButton(logIcon(), QStringLiteral("Log Wheels"), [this] { setLogMode(true); });
    m_whitePicker = iconButton(QIcon(platform::ui::symbolPixmap("eyedropper", 15, platform::ui::secondaryLabelColor())),
                               QStringLiteral("White Balance: click something white or gray in the player to make it "
                                              "neutral (sets Temp and Tint)"),
                               [this] {
                                   if (whitePickerChanged)
                                       whitePickerChanged();
                               });
    // The button itself holds the on or off state. whitePickerChanged carries no argument, so a
    // listener reads the state through whitePicker(). It runs on clicks only, so setChecked from
    // code does not call it.
    m_whitePicker->setCheckable(true);
    m_whitePicker->setAccessibleName(QStringLiteral("White Balance Picker"));
    QPushButton* resetAllButton = iconButton(QIcon(platform::ui::symbolPixmap("arrow.counterclockwise.circle.fill", 15,
                                                                              platform::ui::secondaryLabelColor())),
                                             QStringLiteral("Reset Primaries"), [this] { resetAll(); });
    for (QPushButton* button : {primary, log, m_whitePicker, resetAllButton})
        column->addWidget(button, 0, Qt::AlignHCenter);
    // sync relies on this order: 0 is the primaries button, 1 the log button.
    m_modeButtons = {primary, log};
    return side;
}

// Position k in the result is wheel column k. Offset is last in both modes, so only the first
// three columns change meaning.
std::array<Kind, 4> PrimariesPanel::kinds() const
{
    if (m_logMode)
        return {Kind::shadow, Kind::midtone, Kind::highlight, Kind::offset};
    return {Kind::lift, Kind::gamma, Kind::gain, Kind::offset};
}

// Does not call `changed`, so an owner can push a value in without hearing it back. While sync is
// running only the value is kept, which prevents a nested refresh.
void PrimariesPanel::setPrimaries(const ResolvePrimaries& primaries)
{
    m_primaries = primaries;
    if (!m_updating)
        sync();
}

void PrimariesPanel::setLegacyWheels(bool legacy)
{
    m_legacyWheels = legacy;
    m_legacyRow->setVisible(legacy);
}

// Changes only what is shown: the primaries stay as they are and `changed` is not called.
void PrimariesPanel::setLogMode(bool log)
{
    m_logMode = log;
    sync();
}

// Writes the whole model to the controls, with m_updating set so that a setPrimaries arriving
// meanwhile does not start another pass.
void PrimariesPanel::sync()
{
    m_updating = true;
    for (QWidget* view : m_logOnly)
        view->setVisible(m_logMode);
    for (QWidget* view : m_primaryOnly)
        view->setVisible(!m_logMode);
    const QColor dim = calibratedWhite(1, 0.26); // the tertiary label colour
    setTint(m_modeButtons[0], "smallcircle.filled.circle", m_logMode ? dim : platform::ui::labelColor(), 15);
    m_modeButtons[1]->setIcon(QIcon(QPixmap::fromImage(
        platform::ui::tinted(logIcon().pixmap(20, 20).toImage(), m_logMode ? platform::ui::labelColor() : dim))));
    // The constructor registered a field and a bar for each table entry, so these lookups find an
    // existing widget. An unregistered name would make operator[] insert a null pointer.
    for (const TopParameter& parameter : kTopParameters) {
        m_top[parameter.name]->setText(number(topValue(m_primaries, parameter.name), parameter.decimals));
        m_bars[parameter.name]->setFraction(primaries_maths::topFraction(m_primaries, parameter.name));
    }
    const std::array<Kind, 4> shown = kinds();
    for (size_t k = 0; k < shown.size(); ++k) {
        const primaries_maths::WheelValues v = primaries_maths::values(m_primaries, shown[k]);
        const QString title = QString::fromLatin1(primaries_maths::title(shown[k]));
        m_titles[k]->setText(title);
        // A kind without a master value hides its Y field and leaves R, G and B. The hidden field
        // still gets the text for 0.
        m_fields[k][0]->setVisible(v.y.has_value());
        for (ScrubField* field : m_fields[k])
            field->step = shown[k] == Kind::offset ? kOffsetStep : kWheelStep;
        m_fields[k][0]->setText(number(v.y.value_or(0), 2));
        for (int c = 0; c < 3; ++c)
            m_fields[k][c + 1]->setText(number(v.rgb[c], 2));
        m_wheels[k]->setValue(primaries_maths::ball(v));
        const primaries_maths::Range range = primaries_maths::masterRange(shown[k]);
        // The range goes in before the value, because the column may just have changed kind and
        // the value belongs to the new kind's range.
        m_masters[k]->setRange(range.lower, range.upper);
        m_masters[k]->setDoubleValue(primaries_maths::masterValue(v));
        const QString tip =
            title + (v.y ? QStringLiteral(" master (Y)") : QStringLiteral(" master (R, G and B together)"));
        m_masters[k]->setToolTip(tip);
        m_masters[k]->setAccessibleName(tip);
    }
    m_updating = false;
}

// The one way out for user edits. The controls are refreshed before `changed` runs, so a listener
// that looks at the panel finds it already up to date.
void PrimariesPanel::store(const ResolvePrimaries& next)
{
    setPrimaries(next);
    if (changed)
        changed(m_primaries);
}

void PrimariesPanel::moveBall(int k, const Wheel& wheel)
{
    store(primaries_maths::movedBall(m_primaries, kinds()[static_cast<size_t>(k)], wheel));
}

void PrimariesPanel::moveMaster(int k)
{
    store(primaries_maths::movedMaster(m_primaries, kinds()[static_cast<size_t>(k)],
                                       m_masters[static_cast<size_t>(k)]->doubleValue()));
}

// Component 0 is Y and 1...3 are R, G and B, so "0,5" typed in field 2 sets rgb[1] to 0.5. Text
// that is not a number is dropped, and sync puts the stored value back.
void PrimariesPanel::commitField(int k, int component)
{
    const std::optional<double> typed = primaries_maths::parseNumber(
        m_fields[static_cast<size_t>(k)][static_cast<size_t>(component)]->text().toStdString());
    if (!typed) {
        sync();
        return;
    }
    const Kind kind = kinds()[static_cast<size_t>(k)];
    // The other channels come from the model and not from their fields, which show only two
    // decimals, so editing one does not round the rest.
    primaries_maths::WheelValues v = primaries_maths::values(m_primaries, kind);
    if (component == 0)
        v.y = *typed;
    else
        v.rgb[static_cast<size_t>(component - 1)] = *typed;
    store(primaries_maths::stored(m_primaries, kind, v.y, v.rgb));
}

// withTop clamps the number, so the refresh in store may show a different one from what was typed.
void PrimariesPanel::commitTop(const std::string& name)
{
    const std::optional<double> typed = primaries_maths::parseNumber(m_top.at(name)->text().toStdString());
    if (!typed) {
        sync();
        return;
    }
    store(primaries_maths::withTop(m_primaries, name, *typed));
}

// Clears the wheels of both modes and the top parameters at once; the mode and the legacy row stay
// as they are.
void PrimariesPanel::resetAll() { store(ResolvePrimaries()); }
