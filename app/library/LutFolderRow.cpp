/*
 * Lays out a folder header for one open state, which picks the two symbols and the tooltip. A
 * press only calls the closure: the row never changes its own state, so showing the other state
 * takes a new row. The two helpers return labels without a parent, and adding them to the layout
 * hands them to the row.
 */
#include "app/library/LutFolderRow.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

#include "platform/ui/Colors.hpp"
#include "platform/ui/Fonts.hpp"
#include "platform/ui/Symbols.hpp"

namespace {

constexpr double kChevronSize = 10;
constexpr double kFolderSize = 17;
constexpr QSize kFolderBox{22, 20};
constexpr double kFolderWhite = 0.85;
constexpr double kNameWhite = 0.88;
constexpr double kNameSize = 13;
constexpr double kCountSize = 11;
constexpr int kSpacing = 7;
constexpr int kInset = 8;

QLabel* symbolLabel(const char* symbol, double points, const QColor& tint)
{
    auto* view = new QLabel;
    const QPixmap image = platform::ui::symbolPixmap(symbol, points, tint, 2);
    // Without a picture the label stays empty, but the fixed size set by the constructor still
    // holds its place.
    if (!image.isNull())
        view->setPixmap(image);
    view->setAlignment(Qt::AlignCenter);
    return view;
}

QLabel* text(const QString& content, QFont font, const QColor& colour)
{
    auto* view = new QLabel(content);
    view->setFont(font);
    QPalette palette = view->palette();
    // A QLabel draws plain text in the palette's WindowText colour.
    palette.setColor(QPalette::WindowText, colour);
    view->setPalette(palette);
    return view;
}

} // namespace

LutFolderRow::LutFolderRow(const QString& name, int count, bool open, QWidget* parent) : QWidget(parent), m_open(open)
{
    QLabel* chevron =
        symbolLabel(open ? "chevron.down" : "chevron.right", kChevronSize, platform::ui::secondaryLabelColor());
    chevron->setFixedWidth(int(kChevronSize));
    QLabel* folder =
        symbolLabel(open ? "folder.fill" : "folder", kFolderSize, platform::ui::calibratedWhite(kFolderWhite));
    // One box for both symbols keeps the name in place whichever is shown: it starts at 8 + 10 + 7
    // + 22 + 7 = 54.
    folder->setFixedSize(kFolderBox);
    folder->setAccessibleName(name);
    QFont nameFont = platform::ui::systemFont(kNameSize);
    nameFont.setWeight(QFont::DemiBold);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kInset, 0, kInset, 0);
    layout->setSpacing(kSpacing);
    layout->addWidget(chevron);
    layout->addWidget(folder);
    layout->addWidget(text(name, nameFont, platform::ui::calibratedWhite(kNameWhite)));
    layout->addWidget(
        text(QString::number(count), platform::ui::systemFont(kCountSize), platform::ui::tertiaryLabelColor()));
    // The stretch takes the spare width, so the count stays right after the name instead of moving
    // to the far edge.
    layout->addStretch(1);
    setFixedHeight(rowHeight);
    setToolTip((open ? "Close " : "Open ") + name);
    setAccessibleName(name);
    setCursor(Qt::PointingHandCursor);
}

void LutFolderRow::mousePressEvent(QMouseEvent* event)
{
    // Plain labels pass presses on to their parent, so one on the name or an icon arrives here
    // too.
    if (event->button() == Qt::LeftButton && toggle)
        toggle();
}
