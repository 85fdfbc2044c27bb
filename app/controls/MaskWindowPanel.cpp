/*
 * Shows the window settings as a list of shapes and number fields, and passes edits on. A button,
 * row or field runs a mask_window function on m_value; a result goes to report(), which stores it,
 * calls the changed callback and refreshes the widgets through sync(). The box and feather frame
 * are laid out by hand from shares of their size, driven by eventFilter(). That filter and sync()
 * use widgets made earlier in the constructor, so its order matters.
 */
#include "app/controls/MaskWindowPanel.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "app/controls/PrimariesPanel.hpp"
#include "app/controls/SharedUI.hpp"
#include "platform/ui/Colors.hpp"
#include "platform/ui/Fonts.hpp"
#include "platform/ui/NumberText.hpp"
#include "platform/ui/Symbols.hpp"

namespace {

using platform::ui::calibratedWhite;

constexpr int kHeaderHeight = 17;
// The header's 17 and a gap of 12 put the box at 29.
constexpr int kBoxTop = kHeaderHeight + 12;
constexpr int kBoxBottom = 31;
constexpr int kResetGap = 24;
// The box ends this far from the panel's trailing edge: the reset column's room.
constexpr int kBoxTrailing = 44;
constexpr double kAddSymbol = 14;
constexpr int kMinimumFeatherFrame = 70;
// Places in the box, as shares of its width: the separator, the trailing edges of the two columns
// of transform pairs, and the feather frame's edges.
constexpr double kSeparator = 0.63;
constexpr double kLeftPairsEnd = 0.775;
constexpr double kRightPairsEnd = 0.941;
constexpr double kFeatherLeft = 0.686;
constexpr double kFeatherRight = 0.96;
// The inner feather frame's insets in the outer one, and the Left and Right pairs' in the inner.
constexpr int kInnerLeading = 11;
constexpr int kInnerTrailing = 14;
constexpr int kSideInset = 11;
constexpr int kRightInset = 8;
constexpr int kPairGap = 8;

QWidget* framed(QWidget* parent, double white, int radius)
{
    auto* frame = new QWidget(parent);
    // The style sheet below selects by this name, so the border does not spread to the labels and
    // fields inside the frame.
    frame->setObjectName(QStringLiteral("frame"));
    frame->setAttribute(Qt::WA_StyledBackground);
    frame->setStyleSheet(QStringLiteral("#frame { border: 1px solid %1; border-radius: %2px; }")
                             .arg(calibratedWhite(white).name())
                             .arg(radius));
    return frame;
}

// Places a widget at its preferred size with its vertical centre at y.
void centreAt(QWidget* w, int left, double y)
{
    const QSize size = w->sizeHint();
    // The conversion to int drops the fraction: a widget 17 high centred at 40 gets its top at 31,
    // not 31.5.
    w->setGeometry(left, int(y - size.height() / 2.0), size.width(), size.height());
}

// The fields draw from a style sheet, which would override a palette colour.
void textColour(QWidget* w, const QColor& colour)
{
    // Starts from the stored base style, not the current sheet, so colour rules do not pile up
    // with each refresh.
    const QString sheet = w->property("baseStyle").toString() +
        QStringLiteral(" QLineEdit { color: rgba(%1, %2, %3, %4); }")
            .arg(colour.red())
            .arg(colour.green())
            .arg(colour.blue())
            .arg(colour.alphaF());
    // Setting a style sheet makes Qt restyle the widget, and this runs for every field at every
    // sync(), so an unchanged sheet is skipped.
    if (w->styleSheet() != sheet)
        w->setStyleSheet(sheet);
}

ScrubField* panelField(const QString& name, double step, int decimals, int width)
{
    ScrubField* field = PrimariesPanel::numberField(name, step, decimals, width, 11);
    // Saved before a colour is added; textColour() builds every later sheet from it.
    field->setProperty("baseStyle", field->styleSheet());
    return field;
}

} // namespace

QString MaskWindowPanel::name(int index, const std::vector<PowerWindow>& windows)
{
    return QString::fromStdString(mask_window::name(index, windows));
}

MaskWindowPanel::MaskWindowPanel(QWidget* parent) : QWidget(parent)
{
    QWidget* top = header();
    top->setParent(this);
    buildBox();
    m_reset = PrimariesPanel::iconButton(QIcon(platform::ui::symbolPixmap("arrow.counterclockwise.circle.fill", 15,
                                                                          platform::ui::secondaryLabelColor())),
                                         QStringLiteral("Reset the selected shape's Transform and Feather"),
                                         [this] { reportIf(mask_window::reset(m_value)); });
    m_reset->setParent(this);
    // The filter comes after the box, frames and reset button exist, since it places them. Three
    // widgets are watched because the layout goes in steps: the panel places the box, the box its
    // contents, and the inner frame the feather pairs.
    installEventFilter(this);
    m_box->installEventFilter(this);
    m_innerFrame->installEventFilter(this);
    sync();
}

MaskWindowPanel::~MaskWindowPanel()
{
    // A field still being typed into ends its editing while the children go, after this panel's state.
    for (ScrubField* field : m_transformFields)
        field->action = nullptr;
    for (ScrubField* field : m_softFields)
        field->action = nullptr;
    removeEventFilter(this);
}

QWidget* MaskWindowPanel::header()
{
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("header"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 6, 0);
    row->setSpacing(22);
    // The leading stretch pushes the buttons to the right end of the bar.
    row->addStretch(1);
    const std::vector<WindowKind> kinds = windowKind::allCases();
    for (WindowKind kind : kinds) {
        const QString title = QString::fromUtf8(windowKind::title(kind));
        auto* button = new QPushButton(title);
        button->setFlat(true);
        button->setIcon(QIcon(platform::ui::symbolPixmap(mask_window::symbols(kind).add, kAddSymbol,
                                                         platform::ui::secondaryLabelColor())));
        button->setIconSize({14, 14});
        button->setFont(platform::ui::systemFont(13));
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, platform::ui::secondaryLabelColor());
        button->setPalette(palette);
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; }"));
        button->setToolTip(QStringLiteral("Add a ") + title + QStringLiteral(" shape"));
        button->setAccessibleName(QStringLiteral("Add ") + title);
        // The kind is captured by value, as the loop variable is gone by the time of a click.
        // m_value is read at the click, so the shape is added to the current settings.
        connect(button, &QPushButton::clicked, this, [this, kind] { report(mask_window::added(m_value, kind)); });
        m_addButtons.push_back(button);
        row->addWidget(button);
    }
    return bar;
}

QWidget* MaskWindowPanel::fieldPair(QLabel* caption, ScrubField* field, int spacing)
{
    // The pair's layout makes the caption and field its children, so the pair can be moved and
    // measured as one widget.
    auto* pair = new QWidget(m_box);
    auto* row = new QHBoxLayout(pair);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    row->addWidget(caption);
    row->addWidget(field);
    return pair;
}

void MaskWindowPanel::buildBox()
{
    m_box = new QWidget(this);
    m_box->setObjectName(QStringLiteral("maskBox"));
    m_box->setAttribute(Qt::WA_StyledBackground);
    m_box->setStyleSheet(
        QStringLiteral("#maskBox { background: %1; border-radius: 5px; }").arg(calibratedWhite(0.11).name()));

    m_shapesTitle = label(QStringLiteral("Shapes"), 11, calibratedWhite(0.86));
    m_shapesTitle->setParent(m_box);
    m_listDocument = new QWidget;
    m_list = new QVBoxLayout(m_listDocument);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(2);
    m_scroll = new QScrollArea(m_box);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Lets the rows follow the width of the scroll area instead of keeping their preferred width.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_listDocument->setAutoFillBackground(false);
    // The document's layout has to be set before this call. The scroll area owns the document from
    // here on.
    m_scroll->setWidget(m_listDocument);
    m_hint = label(QStringLiteral("Click a shape above to add it"), 12, calibratedWhite(0.42));
    m_hint->setParent(m_box);
    m_separator = new QWidget(m_box);
    m_separator->setAutoFillBackground(true);
    QPalette line = m_separator->palette();
    line.setColor(QPalette::Window, calibratedWhite(0.2));
    m_separator->setPalette(line);
    m_transformTitle = label(QStringLiteral("Shape Transform"), 12, calibratedWhite(0.86));
    m_transformTitle->setParent(m_box);
    m_featherTitle = label(QStringLiteral("Shape Feather"), 12, calibratedWhite(0.86));
    m_featherTitle->setParent(m_box);

    for (size_t tag = 0; tag < m_transformFields.size(); ++tag) {
        const mask_window::Transform& row = mask_window::kTransforms[tag];
        ScrubField* field = panelField(QString::fromUtf8(row.label), 0.1, 1, 44);
        // The same bounds as those withTransform() clamps typed text to.
        field->range = {row.lower, row.upper};
        field->action = [this, tag] {
            const std::optional<WindowSettings> next =
                mask_window::withTransform(m_value, int(tag), m_transformFields[tag]->text().toStdString());
            // No result means there is no shape to change, so sync() refreshes the fields from
            // m_value instead.
            next ? report(*next) : sync();
        };
        m_transformFields[tag] = field;
        m_transformPairs[tag] = fieldPair(label(QString::fromUtf8(row.label), 11, calibratedWhite(0.67)), field, 7);
    }
    m_featherFrame = framed(m_box, 0.3, 8);
    // A child of the outer frame, so its position is counted from that frame's corner and not from
    // the box's.
    m_innerFrame = framed(m_featherFrame, 0.55, 7);
    for (size_t side = 0; side < m_softFields.size(); ++side) {
        const QString sideName = QString::fromUtf8(mask_window::kSides[side]);
        ScrubField* field = panelField(QStringLiteral("Feather ") + sideName, 0.05, 2, 42);
        field->range = {0, mask_window::kFeatherUpper};
        field->action = [this, side] {
            const std::optional<WindowSettings> next =
                mask_window::withFeather(m_value, int(side), m_softFields[side]->text().toStdString());
            next ? report(*next) : sync();
        };
        m_softFields[side] = field;
        m_edgeLabels[side] = label(sideName, 11, calibratedWhite(0.67));
        m_featherPairs[side] = fieldPair(m_edgeLabels[side], field, 8);
        // fieldPair() puts each pair in the box; the feather pairs move on to the inner frame,
        // whose rectangle layoutFeather() works in.
        m_featherPairs[side]->setParent(m_innerFrame);
    }
}

bool MaskWindowPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Layout requests count as well as resizes, because the positions depend on size hints, which
    // can change while the widget keeps its size.
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) {
        if (watched == this) {
            const int boxWidth = std::max(0, width() - kBoxTrailing);
            // A panel of 600 by 300 gives a box 556 wide and 240 high, starting at 29. The lower
            // limit of 0 keeps a very small panel from asking for a negative size.
            m_box->setGeometry(0, kBoxTop, boxWidth, std::max(0, height() - kBoxTop - kBoxBottom));
            // No member holds the header, so it is looked up by its object name among the direct
            // children.
            if (QWidget* top = findChild<QWidget*>(QStringLiteral("header"), Qt::FindDirectChildrenOnly))
                top->setGeometry(0, 0, boxWidth, kHeaderHeight);
            const QSize reset = m_reset->sizeHint();
            m_reset->setGeometry(boxWidth + kResetGap, 0, reset.width(), reset.height());
        } else if (watched == m_box) {
            layoutBox();
        } else if (watched == m_innerFrame) {
            layoutFeather(m_innerFrame->rect());
        }
    }
    // Nothing is swallowed: the watched widgets still handle their own events.
    return QWidget::eventFilter(watched, event);
}

// Places everything in the box but the feather pairs, from shares of its width and height. It runs
// on the box's events and again from sync(), since adding or removing a shape changes the list's
// height but not the box's.
void MaskWindowPanel::layoutBox()
{
    const double w = m_box->width();
    const double h = m_box->height();
    centreAt(m_shapesTitle, 13, 0.07 * h);
    const int separatorX = int(kSeparator * w);
    m_separator->setGeometry(separatorX, int(0.084 * h), 1, int((0.96 - 0.084) * h));
    // In a low box the share would put the list over its title, so it starts at least 5 below the
    // title's bottom edge.
    const int listTop = std::max(int(0.128 * h), m_shapesTitle->geometry().bottom() + 5);
    const QSize hint = m_hint->sizeHint();
    // The height left for the list once the hint, the gap of 12 above it and 10 below it are taken
    // off. In a box 240 high with the list at 30 and a hint 15 high, that is 173.
    const int room = std::max(0, int(h) - 10 - hint.height() - 12 - listTop);
    // The list is only as tall as its rows, so the hint sits right under the last one. Past the
    // available room it stops growing and scrolls.
    const int listHeight = std::min(m_listDocument->sizeHint().height(), room);
    m_scroll->setGeometry(10, listTop, std::max(0, separatorX - 27 - 10), listHeight);
    m_hint->setGeometry(10, listTop + listHeight + 12, hint.width(), hint.height());

    centreAt(m_transformTitle, int(0.677 * w), 0.07 * h);
    constexpr std::array<double, 3> kRowCentres{0.18, 0.275, 0.38};
    for (size_t tag = 0; tag < m_transformPairs.size(); ++tag) {
        QWidget* pair = m_transformPairs[tag];
        // Tags run across and then down: tag 3 is in the right column, in row 3 / 2 = 1. Pairs
        // line up by their trailing edges, as their captions differ in width.
        const double trailing = (tag % 2 == 0 ? kLeftPairsEnd : kRightPairsEnd) * w;
        centreAt(pair, int(trailing - pair->sizeHint().width()), kRowCentres[tag / 2] * h);
    }
    centreAt(m_featherTitle, int(0.681 * w), 0.47 * h);
    const int frameTop = int(0.53 * h);
    // In a box 100 high the shares would leave only 43 for the frame, so the minimum of 70
    // applies.
    const int frameHeight = std::max(kMinimumFeatherFrame, int(0.966 * h) - frameTop);
    m_featherFrame->setGeometry(int(kFeatherLeft * w), frameTop, int((kFeatherRight - kFeatherLeft) * w), frameHeight);
    // A change of size here sends the inner frame a resize event, through which the filter calls
    // layoutFeather().
    m_innerFrame->setGeometry(kInnerLeading, 9, std::max(0, m_featherFrame->width() - kInnerLeading - kInnerTrailing),
                              std::max(0, m_featherFrame->height() - 9 - 8));
}

void MaskWindowPanel::layoutFeather(const QRect& inner)
{
    const auto sized = [](QWidget* pair) { return pair->sizeHint(); };
    const QSize topSize = sized(m_featherPairs[0]);
    // The share sets the pair's centre and the limit keeps it off the border. In a frame 60 high,
    // a pair 20 high would start at 1 and is moved to 4.
    const int topY = std::max(4, int(0.185 * inner.height() - topSize.height() / 2.0));
    m_featherPairs[0]->setGeometry((inner.width() - topSize.width()) / 2, topY, topSize.width(), topSize.height());
    const QSize bottomSize = sized(m_featherPairs[1]);
    // The same for the lower border: in that frame the share gives 42, but 60 - 3 - 20 = 37 is the
    // lowest start allowed.
    const int bottomY =
        std::min(inner.height() - 3 - bottomSize.height(), int(0.873 * inner.height() - bottomSize.height() / 2.0));
    m_featherPairs[1]->setGeometry((inner.width() - bottomSize.width()) / 2, bottomY, bottomSize.width(),
                                   bottomSize.height());
    centreAt(m_featherPairs[2], kSideInset, inner.height() / 2.0);
    const QSize rightSize = sized(m_featherPairs[3]);
    // The right pair keeps to the right edge until it would meet the left one, then stays behind
    // it. The left pair must be placed first, because its geometry is read here.
    centreAt(m_featherPairs[3],
             std::max(m_featherPairs[2]->geometry().right() + kPairGap, inner.width() - kRightInset - rightSize.width()),
             inner.height() / 2.0);
}

QSize MaskWindowPanel::minimumSizeHint() const
{
    // The box is as wide as its shares need for the pairs they hold: the Left and Right feather
    // pairs side by side in the feather frame, each transform pair in its column.
    const int sides = kSideInset + m_featherPairs[2]->sizeHint().width() + kPairGap +
        m_featherPairs[3]->sizeHint().width() + kRightInset + kInnerLeading + kInnerTrailing;
    // Turns a width needed inside the feather frame into a box width: the frame takes 0.274 of the
    // box, so 274 of content needs about 1000.
    double box = sides / (kFeatherRight - kFeatherLeft);
    for (std::size_t tag = 0; tag < m_transformPairs.size(); ++tag) {
        // The room from one column's trailing edge back to the previous edge: 0.145 of the box on
        // the left, 0.166 on the right. A left pair 58 wide thus needs a box of about 400.
        const double column = tag % 2 == 0 ? kLeftPairsEnd - kSeparator : kRightPairsEnd - kLeftPairsEnd;
        box = std::max(box, m_transformPairs[tag]->sizeHint().width() / column);
    }
    return {int(std::ceil(box)) + kBoxTrailing, QWidget::minimumSizeHint().height()};
}

void MaskWindowPanel::setValue(const WindowSettings& value)
{
    m_value = value;
    // While report() is calling out, the value is only stored; report() refreshes the widgets when
    // the callback has returned.
    if (!m_updating)
        sync();
}

// Stores and shows the edit before telling the owner. If the callback answers with setValue(),
// perhaps with adjusted settings, the flag holds that refresh back and the final sync() shows
// whatever m_value then holds.
void MaskWindowPanel::report(const WindowSettings& next)
{
    setValue(next);
    m_updating = true;
    if (changed)
        changed(m_value);
    m_updating = false;
    sync();
}

void MaskWindowPanel::reportIf(const std::optional<WindowSettings>& next)
{
    if (next)
        report(*next);
}

std::vector<MaskWindowRow*> MaskWindowPanel::rows() const
{
    std::vector<MaskWindowRow*> list;
    for (int i = 0; i < m_list->count(); ++i)
        if (auto* row = dynamic_cast<MaskWindowRow*>(m_list->itemAt(i)->widget()))
            list.push_back(row);
    return list;
}

void MaskWindowPanel::sync()
{
    // Rows come first: layoutBox() sizes the list from the rows it holds.
    syncRows();
    syncFields();
    layoutBox();
}

void MaskWindowPanel::syncRows()
{
    // Rows are rebuilt only when their number changes. Toggling or selecting keeps the same
    // widgets, which present() updates below.
    if (size_t(m_list->count()) != m_value.windows.size()) {
        // Later: the press that removed a shape may still be running in its row.
        while (QLayoutItem* item = m_list->takeAt(0)) {
            // Deletion waits for the event loop, so the old row is hidden to keep it from showing
            // until then.
            item->widget()->hide();
            item->widget()->deleteLater();
            // Deletes the layout's item only; the row widget is a separate object.
            delete item;
        }
        for (size_t i = 0; i < m_value.windows.size(); ++i) {
            // The row keeps its index for the callbacks. This stays right after a removal, since
            // the changed count rebuilds all rows from 0.
            auto* row = new MaskWindowRow(int(i));
            row->onSelect = [this](int index) { reportIf(mask_window::selected(m_value, index)); };
            row->onRemove = [this](int index) { reportIf(mask_window::removed(m_value, index)); };
            row->onToggle = [this](int index, mask_window::Toggle which) {
                reportIf(mask_window::toggled(m_value, index, which));
            };
            m_list->addWidget(row);
            // Shown now, so that the list's height counts it at once.
            row->setVisible(true);
        }
    }
    const bool valid = mask_window::selectionValid(m_value);
    const std::vector<MaskWindowRow*> list = rows();
    // The valid flag is tested before the selection is dereferenced, as there may be none.
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->present(m_value.windows[i], name(int(i), m_value.windows), valid && *m_value.selected == int(i));
}

void MaskWindowPanel::syncFields()
{
    const bool valid = mask_window::selectionValid(m_value);
    const QColor on = Qt::white;
    const QColor off = platform::ui::tertiaryLabelColor();
    for (size_t tag = 0; tag < m_transformFields.size(); ++tag) {
        ScrubField* field = m_transformFields[tag];
        field->setEnabled(valid);
        textColour(field, valid ? on : off);
        // A field being typed into keeps its text, so a refresh does not overwrite a half-entered
        // number.
        if (!field->isTyping())
            field->setText(
                QString::fromStdString(platform::ui::formatFixed(mask_window::transformValue(m_value, int(tag)), 1)));
    }
    for (size_t side = 0; side < m_softFields.size(); ++side) {
        ScrubField* field = m_softFields[side];
        // With a circle selected only the first field is enabled; a rectangle enables all four.
        const bool enabled = mask_window::featherEnabled(m_value, int(side));
        field->setEnabled(enabled);
        textColour(field, enabled ? on : off);
        const std::optional<double> feather = mask_window::featherValue(m_value, int(side));
        // A side the shape has no value for leaves the field's text as it was.
        if (feather && !field->isTyping())
            field->setText(QString::fromStdString(platform::ui::formatFixed(*feather, 2)));
        // Set at every refresh, because the first label changes between "Top" and "Feather" with
        // the selected kind.
        m_edgeLabels[side]->setText(QString::fromUtf8(mask_window::sideLabel(m_value, int(side))));
    }
}
