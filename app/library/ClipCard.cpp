/*
 * Builds and paints one fixed-size card from child labels and buttons, and reports presses through
 * closures that its owner sets. The constructor creates the children at fixed coordinates; after
 * that, setters store a value and refresh the part that shows it. Selected and picked states end
 * in a repaint, because paintEvent works out the background and border from the stored flags,
 * while group and container changes rewrite their child widgets directly. The picture widget reads
 * the card's own thumbnail by reference, so a new one needs only a store and a repaint.
 */
#include "app/library/ClipCard.hpp"

#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "app/controls/SharedUI.hpp"
#include "platform/ui/Colors.hpp"
#include "platform/ui/Symbols.hpp"

using platform::ui::calibratedRGB;
using platform::ui::calibratedWhite;

namespace {

// The thumbnail, filling its area and cropped, on black with rounded corners.
class ThumbnailView : public QWidget {
public:
    // Holds a reference to the caller's optional, not a copy, so an image stored there later shows
    // at the next repaint. The optional must stay in place for as long as this view paints.
    ThumbnailView(const std::optional<QImage>& image, QWidget* parent) : QWidget(parent), m_image(image) { }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 3, 3);
        painter.setClipPath(clip);
        painter.fillRect(rect(), Qt::black);
        if (!m_image || m_image->isNull()) {
            drawPlaceholder(painter);
            return;
        }
        // The larger of the two scale factors wins, so the image covers the view and the excess is
        // clipped: 1920x1080 in a 182x68 view becomes 182 by about 102.4, and the centred target
        // starts about 17.2 above the top edge.
        const QSizeF shown = QSizeF(m_image->size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
        const QRectF target((width() - shown.width()) / 2, (height() - shown.height()) / 2, shown.width(),
                            shown.height());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, *m_image);
    }

private:
    // The film symbol, centred, until the clip's picture arrives.
    void drawPlaceholder(QPainter& painter)
    {
        const QPixmap film = platform::ui::symbolPixmap("film", kPlaceholderPoints, platform::ui::secondaryLabelColor(),
                                                        devicePixelRatioF());
        if (film.isNull())
            return;
        // A pixmap's size counts device pixels, so it is divided by the ratio before centring: 60
        // pixels at ratio 2 take up 30 units.
        const QSizeF shown = QSizeF(film.size()) / film.devicePixelRatio();
        painter.drawPixmap(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), film);
    }

    static constexpr double kPlaceholderPoints = 30;
    const std::optional<QImage>& m_image;
};

// The shared label in the card's own weight, parented to the card.
QLabel* cardLabel(const QString& text, double points, QFont::Weight weight, const QColor& color, QWidget* parent)
{
    QLabel* made = label(text, points, color);
    // Changing a copy of the label's font keeps the family and size it already has.
    QFont font = made->font();
    font.setWeight(weight);
    made->setFont(font);
    made->setParent(parent);
    return made;
}

// Leaves out the pixel ratio that the placeholder passes for its widget.
QPixmap symbol(std::string_view name, double points, const QColor& tint)
{
    return platform::ui::symbolPixmap(name, points, tint);
}

} // namespace

const QColor& ClipCard::gradedColor()
{
    static const QColor color = calibratedRGB(0.38, 0.86, 0.64);
    return color;
}

ClipCard::ClipCard(const QString& text, QWidget* parent) : QWidget(parent)
{
    setFixedSize(cardSize);
    title = cardLabel(text, 11, QFont::Medium, calibratedWhite(0.88), this);
    title->setGeometry(9, 5, 160, 15);
    // The font and geometry must be set before this, since the text is cut to fit both. A long
    // name loses its middle; the tooltip and the card's accessible name keep it whole.
    title->setText(title->fontMetrics().elidedText(text, Qt::ElideMiddle, title->width()));
    title->setToolTip(text);

    infoButton = new QPushButton(this);
    infoButton->setFlat(true);
    infoButton->setIcon(QIcon(symbol("info.circle", 11, platform::ui::secondaryLabelColor())));
    infoButton->setIconSize(QSize(11, 11));
    infoButton->setAccessibleName("Clip Info");
    infoButton->setToolTip("Clip info: format, codec, bit depth, duration");
    infoButton->setGeometry(173, 4, 16, 16);
    connect(infoButton, &QPushButton::clicked, this, [this] { showInfo(); });

    picture = new ThumbnailView(m_thumbnail, this);
    picture->setGeometry(7, 24, 182, 68);
    picture->setAccessibleName(kPlaceholderName);

    // Siblings stack in order of creation, so the mark and the badge, made after the picture, lie
    // on top of it.
    mark = new QLabel(this);
    mark->setPixmap(symbol("diamond.fill", 11, gradedColor()));
    mark->setAccessibleName("Graded");
    mark->setToolTip("This clip has a Quorin Pro grade");
    auto* shadow = new QGraphicsDropShadowEffect(mark);
    shadow->setColor(QColor(0, 0, 0, int(std::lround(0.7 * 255))));
    shadow->setBlurRadius(2);
    shadow->setOffset(0);
    mark->setGraphicsEffect(shadow);
    mark->setGeometry(172, 28, 13, 13);
    mark->setAlignment(Qt::AlignCenter);
    // An explicit hide keeps the mark out of sight when the card itself is shown, until setGraded
    // reveals it.
    mark->hide();

    badge = cardLabel("", 10, QFont::Bold, calibratedWhite(0.95), this);
    badge->setAlignment(Qt::AlignCenter);
    // With auto fill the label paints its palette's Window colour behind the text, here black at
    // alpha 153 of 255.
    badge->setAutoFillBackground(true);
    QPalette badgePalette = badge->palette();
    badgePalette.setColor(QPalette::Window, QColor(0, 0, 0, int(std::lround(0.6 * 255))));
    badge->setPalette(badgePalette);
    badge->setGeometry(11, 28, 15, 14);
    badge->hide();

    line = new QWidget(this);
    line->setAutoFillBackground(true);
    line->setGeometry(7, 93, 182, 2);

    groupIcon = new QLabel(this);
    groupIcon->setGeometry(9, 103, 16, 13);
    groupIcon->setAlignment(Qt::AlignCenter);

    groupName = cardLabel("", 11, QFont::Normal, calibratedWhite(0.8), this);
    groupName->setGeometry(30, 102, 137, 15);

    groupButton = new QPushButton(this);
    groupButton->setFlat(true);
    groupButton->setIconSize(QSize(16, 13));
    groupButton->setGeometry(171, 101, 18, 16);
    connect(groupButton, &QPushButton::clicked, this, [this] { pressGroupButton(); });

    setAccessibleName(text);
    updateLook();
    // Needs the line, icon, name and button of the group row to exist. With no group yet, it hides
    // the line and icon and gives the button its plus symbol.
    updateGroup();
}

void ClipCard::setThumbnail(std::optional<QImage> thumbnail)
{
    m_thumbnail = std::move(thumbnail);
    picture->setAccessibleName(m_thumbnail ? QString() : QString(kPlaceholderName));
    // The view looks at the image only while painting, so without this the old picture would stay
    // on screen.
    picture->update();
}

void ClipCard::setSelected(bool selected)
{
    m_selected = selected;
    updateLook();
}

void ClipCard::setPicked(bool picked)
{
    m_picked = picked;
    updateLook();
}

void ClipCard::setGraded(bool graded)
{
    m_graded = graded;
    mark->setVisible(graded);
}

void ClipCard::setGroup(std::optional<Group> group)
{
    m_group = std::move(group);
    updateGroup();
}

void ClipCard::setContainer(std::optional<ClipContainer> container)
{
    m_container = std::move(container);
    updateBadge();
}

bool ClipCard::accessibilityPerformPress()
{
    // Calling an empty std::function throws, so the closures are checked before each call and an
    // unset one is skipped.
    if (onSelect)
        onSelect(Qt::NoModifier);
    return true;
}

void ClipCard::showInfo()
{
    if (onInfo)
        onInfo(this);
}

void ClipCard::pressGroupButton()
{
    if (onGroupButton)
        onGroupButton(this);
}

QColor ClipCard::background() const { return calibratedWhite(m_selected || m_picked ? 0.15 : 0.12); }

// Selection wins over picking: a card that is both gets the 1.5 border, in the full accent colour.
double ClipCard::borderWidth() const { return m_selected ? 1.5 : m_picked ? 1.0 : 0.0; }

QColor ClipCard::borderColor() const
{
    QColor color = accent();
    // A card that is neither selected nor picked also gets the faded colour, but its border width
    // of 0 keeps it from being drawn.
    if (!m_selected)
        color.setAlphaF(0.55f);
    return color;
}

void ClipCard::updateLook() { update(); }

void ClipCard::updateGroup()
{
    line->setVisible(m_group.has_value());
    QPalette linePalette = line->palette();
    linePalette.setColor(QPalette::Window, m_group ? m_group->color : QColor(Qt::transparent));
    line->setPalette(linePalette);
    groupIcon->setVisible(m_group.has_value());
    groupIcon->setPixmap(m_group ? symbol("film", 11, m_group->color) : QPixmap());
    groupName->setText(m_group ? m_group->name : QString());
    const QColor tint = platform::ui::secondaryLabelColor();
    if (m_group) {
        groupButton->setIcon(QIcon(symbol("rectangle.portrait.and.arrow.right", 11, tint)));
        groupButton->setToolTip("Remove from " + m_group->name);
    } else {
        // filmIcon draws in black, so its image is tinted afterwards; the symbol in the other
        // branch takes its tint directly.
        groupButton->setIcon(QIcon(QPixmap::fromImage(platform::ui::tinted(filmIcon(QString("plus"), 11), tint))));
        groupButton->setToolTip("Add to a Group");
    }
    // Comes after both branches so that the accessible name follows the tooltip just set.
    groupButton->setAccessibleName(groupButton->toolTip());
}

void ClipCard::updateBadge()
{
    badge->setVisible(m_container.has_value());
    badge->setText(m_container ? QString(m_container->badge()) : QString());
    // Everything below reads the container, so an empty one clears the old tooltip and leaves
    // here.
    if (!m_container) {
        badge->setToolTip({});
        return;
    }
    const QString name = QString::fromStdString(m_container->name);
    QString tip = m_container->kind == ClipContainer::Kind::multicam ? "Multicam clip " + name
                                                                     : "Inside the compound clip " + name;
    // A multicam container named "Day 1" with angle "B" reads "Multicam clip Day 1, angle B".
    if (m_container->angle)
        tip += ", angle " + QString::fromStdString(*m_container->angle);
    badge->setToolTip(tip);
}

void ClipCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so half the border would fall outside the widget and be cut
    // off. At width 1.5 the frame moves in by 0.75 on each side, to 194.5 by 120.5.
    const double inset = borderWidth() / 2;
    const QRectF frame = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // Width 0 needs NoPen, because a QPen of width 0 still draws a line one pixel wide.
    painter.setPen(borderWidth() > 0 ? QPen(borderColor(), borderWidth()) : QPen(Qt::NoPen));
    painter.setBrush(background());
    painter.drawRoundedRect(frame, 6, 6);
}

// Acts on the press, not the release, and for any mouse button. The base handler is not called, so
// the event stays accepted and does not go on to the parent.
void ClipCard::mousePressEvent(QMouseEvent* event)
{
    if (onSelect)
        onSelect(event->modifiers());
}

QImage ClipCard::filmIcon(const std::optional<QString>& second, double size)
{
    const QImage film = symbol("film", size, Qt::black).toImage();
    // Without a second symbol, or with a name the platform does not know, the plain film is the
    // result.
    if (!second || !platform::ui::hasSymbol(second->toStdString()))
        return film;
    const QImage small = symbol(second->toStdString(), 0.62 * size, Qt::black).toImage();
    // A quarter of the small symbol overlaps the film and the rest sticks out: a film 12 wide and
    // a symbol 8 wide give 18, with the symbol starting at 10.
    const int width = int(std::lround(film.width() + 0.75 * small.width()));
    QImage combined(width, film.height() + 1, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before anything is drawn on it.
    combined.fill(Qt::transparent);
    QPainter painter(&combined);
    // The film on top, one point above the bottom edge; the second symbol overlaps its lower right.
    painter.drawImage(QPoint(0, 0), film);
    painter.drawImage(QPoint(width - small.width(), combined.height() - small.height()), small);
    return combined;
}
