#include "plugin/QuorinHeaderView.hpp"

#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include "platform/paths/Paths.hpp"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 84;
constexpr int kLogoHeight = 30;

// Sizes in pixels, as the view's frames are: a point-sized font outgrows its frame on a 96 dpi screen.
QLabel* label(const QString& text, int size, QFont::Weight weight, QWidget* parent)
{
    auto* made = new QLabel(text, parent);
    QFont font = made->font();
    font.setPixelSize(size);
    font.setWeight(weight);
    made->setFont(font);
    return made;
}

// The logo at 30 px high, its width kept in proportion; null when it cannot be drawn.
QPixmap logo()
{
    QSvgRenderer renderer(QString::fromStdString(platform::paths::resource("Logo.svg").string()));
    const QSize size = renderer.defaultSize();
    if (!renderer.isValid() || size.height() <= 0 || size.width() <= 0)
        return {};
    QPixmap pixmap(kLogoHeight * size.width() / size.height(), kLogoHeight);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

} // namespace

QuorinHeaderView::QuorinHeaderView(const QString& kind, QWidget* parent) : QWidget(parent)
{
    resize(kWidth, kHeight);
    setObjectName(QStringLiteral("QuorinHeaderView"));
    // Frames below are measured from the top; the children keep their place at the left edge.
    if (const QPixmap image = logo(); !image.isNull()) {
        auto* view = new QLabel(this);
        view->setObjectName(QStringLiteral("logo"));
        view->setPixmap(image);
        view->setGeometry(16, kHeight - 46 - kLogoHeight, image.width(), kLogoHeight);
    } else {
        QLabel* title = label(QStringLiteral("QUORIN PRO"), 18, QFont::DemiBold, this);
        title->setObjectName(QStringLiteral("title"));
        title->setGeometry(21, kHeight - 50 - 24, 260, 24);
    }
    QLabel* kindLabel = label(QStringLiteral("for ") + kind, 13, QFont::Medium, this);
    kindLabel->setObjectName(QStringLiteral("kind"));
    kindLabel->setGeometry(21, kHeight - 26 - 18, 290, 18);
}
