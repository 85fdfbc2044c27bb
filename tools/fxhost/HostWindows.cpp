/*
 * Opens plain Qt windows on an effect's request and builds a form of the effect's custom views.
 * Both request methods lead to open, which creates the window on the application's thread and
 * passes its content widget to the reply. Windows delete themselves on close, so the list holds
 * guarded pointers that turn null, and windows() filters those out. The list has no lock: it is
 * filled on the application's thread and should be read there.
 */
#include "tools/fxhost/HostWindows.hpp"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QMetaObject>
#include <QThread>
#include <QVBoxLayout>

namespace fxhost {

using namespace platform::fxplug;

namespace {

// The editor's inspector shows a view at the frame it was made with, wider when there is room:
// a view that set its size keeps that height and at least that width.
void keepFrame(QWidget& view)
{
    // Qt sets this attribute on an explicit resize; a view without it leaves its size to the
    // layout.
    if (!view.testAttribute(Qt::WA_Resized))
        return;
    view.setMinimumSize(view.size());
    view.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

} // namespace

void HostRemoteWindows::remoteWindowOfSize(FxSize size, Reply reply) { open(size, size, size, 3, std::move(reply)); }

bool HostRemoteWindows::remoteWindowWithContentRect(FxContentRect contentRect, FxSize minimumSize, FxSize maximumSize,
                                                    bool, unsigned windowStyleMask, std::string_view, std::string_view,
                                                    Reply reply)
{
    open({contentRect.width, contentRect.height}, minimumSize, maximumSize, windowStyleMask, std::move(reply));
    return true;
}

void HostRemoteWindows::open(FxSize size, FxSize minimum, FxSize maximum, unsigned style, Reply reply)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // The cast is also null for a bare QCoreApplication, which cannot show widgets. The error
    // lives on the stack, so it is valid only during the reply.
    if (!app) {
        const FxError error{FxPlugErrorDomain, kFxError_APIUnavailable, "This host runs without windows."};
        reply(nullptr, &error);
        return;
    }
    // Windows belong to the main thread; so does the reply.
    QMetaObject::invokeMethod(
        app,
        [this, size, minimum, maximum, style, reply = std::move(reply)] {
            // On the application's thread this runs before open returns. From another thread it is
            // queued, so it needs a running event loop, and this object must still exist then.
            auto* window = new QWidget(nullptr, (style & kFxWindowStyle_Titled) ? Qt::Window : Qt::FramelessWindowHint);
            window->setAttribute(Qt::WA_DeleteOnClose);
            window->setWindowTitle(QStringLiteral("Effect window"));
            window->resize(int(size.width), int(size.height));
            // A limit with a zero or negative side is not applied.
            if (minimum.width > 0 && minimum.height > 0)
                window->setMinimumSize(int(minimum.width), int(minimum.height));
            if (maximum.width > 0 && maximum.height > 0)
                window->setMaximumSize(int(maximum.width), int(maximum.height));
            auto* content = new QWidget(window);
            content->setObjectName(QStringLiteral("RemoteWindowContent"));
            auto* layout = new QVBoxLayout(window);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(content);
            m_windows.emplace_back(window);
            window->show();
            // The content belongs to the window, so the pointer handed out dies when the window
            // closes.
            reply(content, nullptr);
        },
        QThread::currentThread() == app->thread() ? Qt::DirectConnection : Qt::QueuedConnection);
}

std::vector<QWidget*> HostRemoteWindows::windows() const
{
    std::vector<QWidget*> open;
    for (const auto& window : m_windows)
        if (window)
            open.push_back(window.data());
    return open;
}

QWidget* makeInspector(EffectInstance& instance)
{
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QString::fromUtf8(instance.effectClass().displayName));
    auto* form = new QFormLayout(window);
    FxCustomParameterViewHost_v2* views = instance.effect().customParameterViewHost();
    for (const Parameter& p : instance.parameters().parameters()) {
        if (p.kind != FxParameterKind::custom)
            continue;
        QWidget* view = nullptr;
        if (views) {
            // The scope covers only the effect's call and ends before the view is placed in the
            // form.
            const HostCallScope call;
            view = views->createViewForParameterID(p.id);
        }
        // The frame is read before addRow, since the layout may resize the view afterwards.
        if (view)
            keepFrame(*view);
        else
            view = new QLabel(QStringLiteral("(no view)"));
        view->setObjectName(QStringLiteral("CustomView%1").arg(p.id));
        form->addRow(QString::fromStdString(p.name), view);
    }
    return window;
}

} // namespace fxhost
