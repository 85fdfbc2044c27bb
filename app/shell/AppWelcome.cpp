// The welcome window with its drop area and intro, and the hand-over to the main window.

#include <QEvent>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMovie>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "app/controls/SharedUI.hpp"
#include "app/shell/App.hpp"
#include "app/shell/IntroAnimation.hpp"
#include "app/shell/IntroMedia.hpp"
#include "app/timeline/TimelineDropView.hpp"
#include "platform/defaults/Defaults.hpp"
#include "platform/dispatch/MainQueue.hpp"
#include "platform/paths/Paths.hpp"
#include "platform/ui/Colors.hpp"
#include "platform/ui/Fonts.hpp"
#include "platform/ui/Symbols.hpp"

namespace {

// The least size of the drop view. It leaves room around the larger box: 880 of 1000 in width and
// 440 of 620 in height.
constexpr int kWaitingWidth = 1000;
constexpr int kWaitingHeight = 620;
constexpr QSize kIntroSize{880, 440};
constexpr QSize kDropSize{690, 331};
// Half of this side is the radius of 11 in buttonStyle, which makes the button round; change both
// together.
constexpr int kButtonSide = 22;
// Half a pulse: the time from the resting colour to the accent colour.
constexpr int kPulseMilliseconds = 900;
// layoutIntro finds the running animation and the placing object again by these names.
constexpr const char* kPulseName = "pulse";
constexpr const char* kPlaceName = "introButtonPlace";

// Unlike a test of isHidden, this is false as well while a parent or the window itself is not
// shown.
bool isVisible(const QWidget* widget) { return widget != nullptr && widget->isVisible(); }

// QColor::name gives "#rrggbb", so any transparency of the background is dropped.
QString buttonStyle(const QColor& background)
{
    return QString("QPushButton { background-color: %1; border: none; border-radius: 11px; color: %2; }")
        .arg(background.name(), platform::ui::calibratedWhite(0.86).name());
}

// Keeps the intro button at the trailing edge of the box that shows, just below the slogan.
class IntroButtonPlace : public QObject {
public:
    // The button is the parent, so this object dies with it and the plain m_button pointer stays
    // valid. The box is asked for through a function because the shown box changes with the intro.
    IntroButtonPlace(QWidget* host, QWidget* button, QWidget* slogan, std::function<QWidget*()> box)
        : QObject(button), m_host(host), m_button(button), m_slogan(slogan), m_box(std::move(box))
    {
        setObjectName(kPlaceName);
        host->installEventFilter(this);
    }

    // Works in the host's coordinates, so the button must be a direct child of the host. With a
    // host 1000 wide, the centred intro box ends at 940 and the button starts at 918; with the
    // slogan's bottom at 100 it starts at 80 and ends at 102.
    void place()
    {
        const QWidget* box = m_box();
        if (box == nullptr || !m_host || !m_slogan)
            return;
        const QPoint trailing = box->mapTo(m_host, QPoint(box->width(), 0));
        const QPoint sloganBottom = m_slogan->mapTo(m_host, QPoint(0, m_slogan->height()));
        m_button->move(trailing.x() - kButtonSide, sloganBottom.y() + 2 - kButtonSide);
        // The button lies in no layout and may overlap its siblings, so it is lifted above them.
        m_button->raise();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter sees the event before the host has handled it, when the boxes are still at
        // their old places. Placing is therefore put off until the layout has run.
        if (watched == m_host &&
            (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest ||
             event->type() == QEvent::Show))
            platform::dispatch::mainAsync([self = QPointer<IntroButtonPlace>(this)] {
                if (self)
                    self->place();
            });
        return QObject::eventFilter(watched, event);
    }

private:
    // The host and the slogan can be destroyed independently of this object, so they are held
    // weakly and tested in place().
    QPointer<QWidget> m_host;
    QWidget* m_button;
    QPointer<QWidget> m_slogan;
    std::function<QWidget*()> m_box;
};

// Builds the logo with the slogan under its right end. The slogan's label is handed back because
// the intro button is positioned by it.
QWidget* brandBlock(QLabel*& sloganLabel)
{
    auto* block = new QWidget;
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(logoView(45), 0, Qt::AlignHCenter);
    // Qt silently substitutes a missing font, so the match is checked and the system font of the
    // same size is used instead.
    QFont font("AppleGothic");
    font.setPixelSize(12);
    if (!QFontInfo(font).exactMatch())
        font = platform::ui::systemFont(12);
    sloganLabel = label(AppDelegate::slogan, 12, platform::ui::calibratedWhite(0.86));
    sloganLabel->setFont(font);
    layout->addWidget(sloganLabel, 0, Qt::AlignRight);
    return block;
}

QLabel* hintIcon()
{
    auto* icon = new QLabel;
    icon->setPixmap(platform::ui::symbolPixmap("film.stack", 40, platform::ui::calibratedWhite(0.86, 0.25),
                                               icon->devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    return icon;
}

} // namespace

// Builds the welcome window once; later calls return at once. The kept widgets, such as the hint
// and the two boxes, are put into it here and then shown or hidden by layoutIntro.
void AppDelegate::makeWaitingView()
{
    if (welcomeWindow)
        return;
    welcomeWindow = std::make_unique<QWidget>();
    welcomeWindow->setWindowTitle("Quorin Pro");
    // The unique_ptr owns the window, so closing must hide it and not delete it as well.
    welcomeWindow->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* fill = new QVBoxLayout(welcomeWindow.get());
    fill->setContentsMargins(0, 0, 0, 0);
    TimelineDropView* waiting = makeDropView();
    // armTestingHooks looks the view up by this name.
    waiting->setObjectName("waitingView");
    // Without this a child widget would not paint the palette's window colour.
    waiting->setAutoFillBackground(true);
    QPalette palette = waiting->palette();
    palette.setColor(QPalette::Window, platform::ui::calibratedWhite(0.075));
    waiting->setPalette(palette);
    waiting->setMinimumSize(kWaitingWidth, kWaitingHeight);
    fill->addWidget(waiting);
    waitingView = waiting;

    QLabel* sloganLabel = nullptr;
    QWidget* brand = brandBlock(sloganLabel);

    waitingHint->setVertical(true);
    waitingHint->setSpacing(10);
    QLabel* icon = hintIcon();
    waitingHint->addView(icon);
    QLabel* headline = label("Drag Your Final Cut Project Here!", 18, platform::ui::labelColor());
    headline->setAlignment(Qt::AlignCenter);
    waitingHint->addView(headline);
    waitingDetail->setWordWrap(true);
    waitingDetail->setAlignment(Qt::AlignCenter);
    // A fixed width, so the wrapped lines get the height they need.
    waitingDetail->setFixedWidth(560);
    waitingHint->addView(waitingDetail);
    waitingHint->setCustomSpacing(20, icon);
    waitingHint->setCustomSpacing(18, headline);
    for (QWidget* item :
         {static_cast<QWidget*>(icon), static_cast<QWidget*>(headline), static_cast<QWidget*>(waitingDetail.get())})
        waitingHint->boxLayout()->setAlignment(item, Qt::AlignHCenter);

    introBox->setFixedSize(kIntroSize);
    loadIntroMedia();
    dropBox->setFixedSize(kDropSize);
    // The style is bound to this name so that the border is drawn on the box and not on the labels
    // inside it.
    dropBox->setObjectName("dropBox");
    dropBox->setStyleSheet(QString("#dropBox { border: 2px solid %1; border-radius: 10px; }")
                               .arg(platform::ui::calibratedWhite(0.3).name()));

    auto* main = new QVBoxLayout(waiting);
    main->setSpacing(14);
    // The two equal stretches centre the stack. The top margin of 12 moves the middle by half of
    // that: in a height of 620 from 310 to 316.
    main->addStretch(1);
    // Both boxes are in the layout, but a hidden one takes no room, so the stack closes up around
    // the one that shows.
    for (QWidget* item : {brand, introBox.get(), dropBox.get()})
        main->addWidget(item, 0, Qt::AlignHCenter);
    main->addStretch(1);
    // The stack sits 6 points below the centre.
    main->setContentsMargins(0, 12, 0, 0);

    // The button gets a parent but no place in the layout; IntroButtonPlace moves it.
    introButton->setParent(waiting);
    introButton->setFixedSize(kButtonSide, kButtonSide);
    introButton->setFont(platform::ui::systemFont(13));
    introButton->setFocusPolicy(Qt::NoFocus);
    connect(introButton.get(), &QPushButton::clicked, this, [this] { toggleIntro(); });
    QPointer<AppDelegate> weak(this);
    // Not leaked: the button becomes its parent. The function picks the box by introHidden at each
    // placement.
    new IntroButtonPlace(waiting, introButton.get(), sloganLabel, [weak]() -> QWidget* {
        if (!weak)
            return nullptr;
        return weak->introHidden ? weak->dropBox.get() : weak->introBox.get();
    });
    watchWindow(welcomeWindow.get());
    // Must follow the creation of IntroButtonPlace, which layoutIntro looks up to place the
    // button.
    layoutIntro();
    updateWaitingView();
}

// Fills the intro box with the animated image if one is found and can be read, and otherwise with
// the drawn IntroAnimation, so the box is never left empty.
void AppDelegate::loadIntroMedia()
{
    const IntroMedia media = IntroMedia::find(platform::paths::resources());
    auto* layout = new QVBoxLayout(introBox.get());
    layout->setContentsMargins(0, 0, 0, 0);
    if (media.kind == IntroMedia::Kind::animatedImage) {
        auto* movie = new QMovie(QString::fromStdString(media.file.string()), QByteArray(), introBox.get());
        if (movie->isValid()) {
            auto* view = new QLabel;
            view->setAlignment(Qt::AlignCenter);
            // The picture is fitted into the box with its proportions kept: 1920 by 1080 becomes
            // 782 by 440. An empty frame size gives nothing to scale by and is skipped.
            const QSize frame = movie->frameRect().size();
            if (!frame.isEmpty())
                movie->setScaledSize(frame.scaled(kIntroSize, Qt::KeepAspectRatio));
            view->setMovie(movie);
            layout->addWidget(view);
            movie->start();
            return;
        }
        // The box is its parent, so an unreadable movie would otherwise stay in memory as long as
        // the box.
        delete movie;
    }
    layout->addWidget(new IntroAnimation);
}

// Brings boxes, button and pulse in line with introHidden. It can be called repeatedly: the hint
// is inserted once and the old pulse is removed each time.
void AppDelegate::layoutIntro()
{
    introBox->setHidden(introHidden);
    dropBox->setHidden(!introHidden);
    // After the first call the hint is a child of the drop box. The test prevents a second layout
    // on a widget that already has one.
    if (waitingHint->parentWidget() != dropBox.get()) {
        auto* centre = new QVBoxLayout(dropBox.get());
        centre->setContentsMargins(20, 0, 20, 0);
        centre->addWidget(waitingHint, 0, Qt::AlignCenter);
    }
    introButton->setText(introHidden ? "?" : "X");
    introButton->setToolTip(introHidden ? "Show the introduction video" : "Close the introduction video");
    introButton->setAccessibleName(introHidden ? "Show Introduction" : "Close Introduction");
    // Removed before the plain style is set, or a running pulse would paint over it. Deleting null
    // does nothing when there is no pulse.
    delete introButton->findChild<QVariantAnimation*>(kPulseName);
    introButton->setStyleSheet(buttonStyle(platform::ui::calibratedWhite(0.2)));
    if (introHidden) {
        auto* pulse = new QVariantAnimation(introButton.get());
        pulse->setObjectName(kPulseName);
        // Start and end are the same colour, so the endless loop has no jump. One round takes 1800
        // ms, with the accent colour reached at 900.
        pulse->setStartValue(platform::ui::calibratedWhite(0.2));
        pulse->setKeyValueAt(0.5, platform::ui::accentColor());
        pulse->setEndValue(platform::ui::calibratedWhite(0.2));
        pulse->setDuration(2 * kPulseMilliseconds);
        pulse->setEasingCurve(QEasingCurve::InOutSine);
        pulse->setLoopCount(-1);
        QPushButton* button = introButton.get();
        connect(pulse, &QVariantAnimation::valueChanged, button,
                [button](const QVariant& value) { button->setStyleSheet(buttonStyle(value.value<QColor>())); });
        pulse->start();
    }
    // Found by its name: the type has no meta-object of its own to be found by.
    if (auto* place = introButton->findChild<QObject*>(kPlaceName, Qt::FindDirectChildrenOnly))
        static_cast<IntroButtonPlace*>(place)->place();
}

void AppDelegate::toggleIntro()
{
    introHidden = !introHidden;
    layoutIntro();
}

// Can be called again to bring the window forward; the full-screen setting is applied on the first
// call alone.
void AppDelegate::showMainWindow()
{
    if (!window)
        return;
    window->show();
    window->raise();
    window->activateWindow();
    // Forces the layout now, so that the split has its real width when placeDivider reads it.
    if (QWidget* content = window->centralWidget(); content && content->layout())
        content->layout()->activate();
    placeDivider();
    if (mainWindowShown)
        return;
    // Set before the setting is read, so a later call doesn't force a user who left full screen
    // back into it.
    mainWindowShown = true;
    if (!platform::Defaults::standard().boolValue("WindowFullScreen").value_or(false))
        return;
    QPointer<AppDelegate> weak(this);
    // Deferred so that the window is shown normally first; by then it may be gone or already full
    // screen, hence the tests.
    platform::dispatch::mainAsync([weak] {
        if (weak && weak->window && !weak->window->isFullScreen())
            weak->window->showFullScreen();
    });
}

// Returns false on every path, as the windows are brought up here. Before windowsReady nothing is
// done.
bool AppDelegate::applicationShouldHandleReopen(bool)
{
    if (!windowsReady)
        return false;
    // mainWindowShown stays true after the main window is closed, so reopening brings that window
    // back and not the welcome.
    if (!isVisible(welcomeWindow.get()) && (isVisible(window.get()) || mainWindowShown)) {
        window->show();
        window->raise();
        window->activateWindow();
        return false;
    }
    updateWaitingView();
    return false;
}
