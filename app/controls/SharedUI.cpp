/*
 * Builds widgets without a parent, which the caller must place in a layout or delete. The plain,
 * caption and wrapping labels all go through the three-argument label, which sets the font and
 * then the colour by way of the palette; elidedLabel repeats those steps on its own label type.
 * The logo comes from an SVG resource and gives way to a text label when it has no usable size.
 */
#include "app/controls/SharedUI.hpp"

#include <QPainter>
#include <QSvgRenderer>
#include <filesystem>

#include "app/controls/ElidedLabel.hpp"
#include "app/controls/PullDownButton.hpp"
#include "platform/paths/Paths.hpp"
#include "platform/ui/Colors.hpp"
#include "platform/ui/Fonts.hpp"

namespace {

constexpr double kCaptionSize = 12;
constexpr double kCaptionWhite = 0.86;
constexpr double kFallbackLogoSize = 19;

// Edits a copy of the view's palette, so its other roles stay as they were.
void setTextColor(QLabel* view, const QColor& color)
{
    QPalette palette = view->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    view->setPalette(palette);
}

// The logo drawn from its SVG at whatever size the view has, so it stays sharp at any scale.
class LogoView : public QWidget {
public:
    explicit LogoView(const QString& file) : m_renderer(file) { m_renderer.setAspectRatioMode(Qt::KeepAspectRatio); }
    // An invalid file gives a default QSizeF, whose height is -1, and so fails the size check in
    // logoView.
    QSizeF pictureSize() const { return m_renderer.isValid() ? QSizeF(m_renderer.defaultSize()) : QSizeF(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_renderer.render(&painter, QRectF(rect()));
    }

private:
    QSvgRenderer m_renderer;
};

} // namespace

const QColor& accent()
{
    // Worked out on the first call and kept, so the returned reference stays valid while the
    // program runs.
    static const QColor color = platform::ui::accentColor();
    return color;
}

QLabel* label(const QString& text, double size, const QColor& color)
{
    auto* view = new QLabel(text);
    view->setFont(platform::ui::systemFont(size));
    view->setTextInteractionFlags(Qt::NoTextInteraction);
    setTextColor(view, color);
    return view;
}

QLabel* elidedLabel(const QString& text, double size, const QColor& color, Qt::TextElideMode mode)
{
    auto* view = new ElidedLabel(text, mode);
    view->setFont(platform::ui::systemFont(size));
    view->setTextInteractionFlags(Qt::NoTextInteraction);
    setTextColor(view, color);
    return view;
}

QLabel* label(const QString& text, double size) { return label(text, size, platform::ui::secondaryLabelColor()); }

QLabel* caption(const QString& text) { return label(text, kCaptionSize, platform::ui::calibratedWhite(kCaptionWhite)); }

QLabel* wrappingLabel(const QString& text, double size)
{
    QLabel* view = label(text, size);
    view->setWordWrap(true);
    return view;
}

QPushButton* pullDownButton() { return new PullDownButton; }

QFrame* separatorBox()
{
    auto* box = new QFrame;
    box->setFrameShape(QFrame::HLine);
    box->setFrameShadow(QFrame::Plain);
    return box;
}

StackView* stack(const std::vector<QWidget*>& views, bool vertical, double spacing)
{
    auto* view = new StackView;
    view->setVertical(vertical);
    view->setSpacing(spacing);
    // Views are laid out in the order of the vector; adding one hands it to the stack as its
    // child.
    for (QWidget* item : views)
        view->addView(item);
    return view;
}

QWidget* logoView(double height)
{
    const std::filesystem::path file = platform::paths::resource("Logo.svg");
    auto* logo = new LogoView(QString::fromStdString(file.string()));
    const QSizeF size = logo->pictureSize();
    // Guards the division and catches a logo that didn't load. A 200 by 50 picture at height 24
    // becomes 96 by 24.
    if (size.height() > 0 && height > 0) {
        logo->setFixedSize(int(std::lround(height * size.width() / size.height())), int(std::lround(height)));
        logo->setAccessibleName("Quorin Pro");
        return logo;
    }
    // Nothing owns the logo view yet, so it has to be deleted by hand before the text takes its
    // place.
    delete logo;
    return label("QUORIN PRO", kFallbackLogoSize, accent());
}
