#pragma once
// The extension's panel inside the video editor: hands a dropped project to the application
// through the link folder and the URL scheme, mirrors the editor's playhead to the application,
// moves it when the application asks, and reports edits that change the timeline's length.

#include <QByteArray>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <string>

#include "platform/notify/Notifications.hpp"
#include "platform/proext/FCPXHost.hpp"
#include "platform/proext/FCPXTimeline.hpp"
#include "platform/proext/FCPXTimelineObserver.hpp"
#include "platform/proext/ProExtensionEntry.hpp"
class QWidget;

namespace extension {

class MirandelExtensionViewController final : public platform::proext::ProExtensionViewController,
                                              public platform::proext::FCPXTimelineObserver {
public:
    // hostSingleton may be null; it must outlive the controller.
    explicit MirandelExtensionViewController(platform::proext::ProExtensionHost* hostSingleton);
    ~MirandelExtensionViewController() override;
    MirandelExtensionViewController(const MirandelExtensionViewController&) = delete;
    MirandelExtensionViewController& operator=(const MirandelExtensionViewController&) = delete;

    QWidget* view() override;

    void receiveProject(const QByteArray& data);
    void openMirandel();
    void openURL(const std::string& url);

    void activeSequenceChanged() override;
    void playheadTimeChanged() override;
    void sequenceTimeRangeChanged() override;

    void playheadRequested();
    void seek(const std::string& object);

private:
    void loadView();
    void viewDidLoad();
    // Stops observing the timeline and the notifications.
    void disconnect();
    void setStatus(const QString& text);
    // Runs `work` later on the main thread, unless the controller is gone by then.
    template<typename Work> void onMainQueue(Work work);

    platform::proext::ProExtensionHost* m_hostSingleton = nullptr;
    platform::proext::FCPXTimeline* m_timeline = nullptr;
    QPointer<QWidget> m_view;
    QPointer<QLabel> m_project; // both go with the view, which the host may delete
    QPointer<QLabel> m_status;
    QObject m_mainQueue; // the context of queued work: deleting it drops what has not run
    platform::notify::Token m_seekToken = 0;
    platform::notify::Token m_requestToken = 0;
};

} // namespace extension
