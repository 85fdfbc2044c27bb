/*
 * Fills a two-column grid with a clip's facts, first with a placeholder and then with the rows
 * read from its media. The first show event or a direct call runs loadView, which installs the
 * grid and starts readRows on the global thread pool. The result comes back as a queued call on
 * the application object and passes through show, which rebuilds the whole grid. The task holds
 * its own copy of the clip, so the worker does not read the widget's fields.
 */
#include "app/preview/ClipInfoController.hpp"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QPointer>
#include <QResizeEvent>
#include <QThreadPool>

namespace {

constexpr int kRowSpacing = 5;
constexpr int kColumnSpacing = 12;
constexpr int kVerticalInset = 14;
constexpr int kHorizontalInset = 16;
constexpr int kMinimumWidth = 320;
constexpr int kMaximumWidth = 460;
constexpr int kTextSize = 11;
constexpr int kNameSize = 12;

// A selectable one-line label that shortens its text in the middle when it has too little room.
class MiddleTruncatingLabel : public QLabel {
public:
    explicit MiddleTruncatingLabel(QString text) : m_fullText(std::move(text))
    {
        setText(m_fullText);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Gives way before the titles do when the popover reaches its widest.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    const QString& fullText() const { return m_fullText; }

    // Lets the layout squeeze the label down to the width of three ellipses, however long the text
    // is.
    QSize minimumSizeHint() const override
    {
        const QSize hint = QLabel::minimumSizeHint();
        return {fontMetrics().horizontalAdvance(QStringLiteral("\u2026")) * 3, hint.height()};
    }
    // Measures the full text, not the shortened one the label may hold at the moment; otherwise a
    // label once narrowed would ask for its narrow width from then on.
    QSize sizeHint() const override
    {
        const QSize hint = QLabel::sizeHint();
        return {fontMetrics().horizontalAdvance(m_fullText) + 2, hint.height()};
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        // Shortens from the full text each time, so a label that is widened again gets its missing
        // middle back.
        setText(fontMetrics().elidedText(m_fullText, Qt::ElideMiddle, event->size().width()));
    }

private:
    QString m_fullText;
};

QLabel* label(QLabel* made, int size, QPalette::ColorRole color)
{
    QFont font = made->font();
    font.setPixelSize(size);
    made->setFont(font);
    made->setForegroundRole(color);
    return made;
}

QString text(const std::string& utf8) { return QString::fromStdString(utf8); }

// takeAt hands over the layout item, and the item does not own its widget, so both are deleted
// here.
void clear(QGridLayout& grid)
{
    while (QLayoutItem* item = grid.takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

} // namespace

ClipInfoController::ClipInfoController(ClipRecord clip, QWidget* parent)
    : QWidget(parent), m_clip(std::move(clip)), m_grid(new QGridLayout)
{
}

// The grid is the widget's layout, and owned by it, only once the view was loaded.
ClipInfoController::~ClipInfoController()
{
    if (m_grid->parent() == nullptr) {
        clear(*m_grid);
        delete m_grid;
    }
}

void ClipInfoController::loadView()
{
    if (m_loaded)
        return;
    m_loaded = true;
    m_grid->setVerticalSpacing(kRowSpacing);
    m_grid->setHorizontalSpacing(kColumnSpacing);
    m_grid->setContentsMargins(kHorizontalInset, kVerticalInset, kHorizontalInset, kVerticalInset);
    setLayout(m_grid);
    setMinimumWidth(kMinimumWidth);
    setMaximumWidth(kMaximumWidth);
    show({{"Name", m_clip.name}, {"", "Reading media\u2026"}});

    // The read holds the controller weakly: a popover closed meanwhile gets nothing.
    QThreadPool::globalInstance()->start([controller = QPointer<ClipInfoController>(this), clip = m_clip] {
        ClipMediaInfo::Rows rows = ClipMediaInfo::readRows(clip);
        // Queued on the application object, the lambda runs on the main thread, where the widget
        // is also destroyed; the pointer test and the call cannot be split by its deletion.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [controller, rows = std::move(rows)] {
                if (controller)
                    controller->show(rows);
            },
            Qt::QueuedConnection);
    });
}

void ClipInfoController::show(const ClipMediaInfo::Rows& rows)
{
    clear(*m_grid);
    int index = 0;
    for (const ClipMediaInfo::Row& row : rows) {
        QLabel* title = label(new QLabel(text(row.title)), kTextSize, QPalette::PlaceholderText);
        QLabel* value = label(new MiddleTruncatingLabel(text(row.value)), kTextSize, QPalette::WindowText);
        if (row.title == "Name") {
            QFont font = value->font();
            font.setPixelSize(kNameSize);
            font.setWeight(QFont::DemiBold);
            value->setFont(font);
        }
        m_grid->addWidget(title, index, 0, Qt::AlignRight | Qt::AlignVCenter);
        m_grid->addWidget(value, index, 1);
        ++index;
    }
    m_grid->setColumnStretch(1, 1);
    // Lays out the new labels at once, so that the sizes taken below belong to these rows and not
    // to the previous ones.
    m_grid->activate();
    adjustSize();
    // Once loadView has set the limits, a hint of 600 becomes 460 and the long values are
    // shortened; a hint of 200 becomes 320.
    m_preferredContentSize = sizeHint().expandedTo(minimumSize()).boundedTo(maximumSize());
}

void ClipInfoController::showEvent(QShowEvent* event)
{
    loadView();
    QWidget::showEvent(event);
}
