// Pushing the selected clip's grade and the timeline to Final Cut's effects.

#include "app/shell/App.hpp"
#include "app/shell/Diagnostics.hpp"
#include "core/link/LinkGradeFiles.hpp"
#include "platform/dispatch/MainQueue.hpp"
#include "platform/notify/Notifications.hpp"

// Built on the first call, which may come from a link request as well as from a push. All pushes
// share this one pusher and hence its record of exchanged texts.
FinalCutPusher& AppDelegate::finalCutPusher()
{
    if (!finalCutPush) {
        // The pusher is the controller's and cancels its armed work when it goes.
        finalCutPush = std::make_unique<FinalCutPusher>(
            FinalCutPusher::Services{[](double seconds, std::function<void()> work) -> FinalCutPusher::Cancel {
                                         // The queue and the returned cancel function share one
                                         // work item. Because the closure holds its own reference,
                                         // cancelling late still reaches a live object.
                                         auto item = platform::dispatch::WorkItem::make(std::move(work));
                                         platform::dispatch::mainAfter(seconds, item);
                                         return [item] { item->cancel(); };
                                     },
                                     FinalCutLink::writeGrade, FinalCutLink::writeTimeline, platform::notify::post,
                                     [this](const std::string& message) {
                                         // Capturing this is enough here, since the pusher is a
                                         // member and does not outlive the controller.
                                         status->setText(QString::fromStdString(Diagnostics::problem(message)));
                                     }});
    }
    return *finalCutPush;
}

// Takes the whole project, whereas the two methods below name one timeline or grade and its
// instance.
void AppDelegate::scheduleFinalCutPush() { finalCutPusher().schedule(project); }

void AppDelegate::pushTimeline(const FinalCutLink::LinkedTimeline& timeline, const std::string& instance)
{
    finalCutPusher().pushTimeline(timeline, instance);
}

void AppDelegate::pushToFinalCut(const Grade& grade, const std::string& instance)
{
    finalCutPusher().pushToFinalCut(grade, instance);
}
