/*
 * Keeps a window's geometry as the opaque bytes of Qt's saveGeometry(), stored under a key made
 * from a name, and hands them back to restoreGeometry(). An instance filters the window's events,
 * and each move or resize pushes back one delayed save, so a long drag ends in a single write.
 */
#include "app/shell/WindowFrameAutosave.hpp"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include "platform/dispatch/MainQueue.hpp"

namespace {

// Moves are many while the user drags; one write after they stop.
constexpr double kSaveDelay = 0.5;

} // namespace

std::string WindowFrameAutosave::key(const std::string& name) { return "WindowFrame " + name; }

bool WindowFrameAutosave::restore(QWidget* window, const platform::Defaults& defaults, const std::string& name)
{
    const auto saved = defaults.dataValue(key(name));
    // Bytes that Qt rejects are treated like missing ones: both fall through to centring at the
    // window's current size.
    if (saved &&
        window->restoreGeometry(QByteArray(reinterpret_cast<const char*>(saved->data()), qsizetype(saved->size()))))
        return true;
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame(QPoint(), window->size());
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    return false;
}

void WindowFrameAutosave::save(const QWidget* window, platform::Defaults& defaults, const std::string& name)
{
    const QByteArray frame = window->saveGeometry();
    defaults.set(key(name), platform::Defaults::Data(frame.begin(), frame.end()));
}

// The window becomes the parent and so deletes this object with itself. The defaults are held by
// reference and must outlive it.
WindowFrameAutosave::WindowFrameAutosave(QWidget* window, platform::Defaults& defaults, std::string name)
    : QObject(window), m_window(window), m_defaults(defaults), m_name(std::move(name))
{
    window->installEventFilter(this);
}

WindowFrameAutosave::~WindowFrameAutosave()
{
    if (m_pending)
        m_pending->cancel();
}

bool WindowFrameAutosave::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        // The delayed work may run after this object or the window has gone, so both are checked
        // through QPointers.
        QPointer<WindowFrameAutosave> self(this);
        platform::dispatch::debounce(m_pending, kSaveDelay, [self] {
            if (self && self->m_window)
                save(self->m_window, self->m_defaults, self->m_name);
        });
    }
    return QObject::eventFilter(watched, event);
}
