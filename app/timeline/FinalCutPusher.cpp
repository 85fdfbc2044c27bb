/*
 * Debounces and sends linking data to Final Cut's effects. schedule takes a snapshot of the
 * project's timeline and of the selected clip's grade and arms a timer for each; when one fires,
 * pushTimeline or pushToFinalCut encodes the value and send writes it. Both kinds share m_sent,
 * keyed by instance, which stops a text from being written twice in a row.
 */
#include "app/timeline/FinalCutPusher.hpp"

#include <exception>

#include "app/timeline/ProjectFacts.hpp"
#include "core/link/LinkFolder.hpp"
#include "core/link/LinkGradeFiles.hpp"
#include "core/link/LinkNotifications.hpp"

FinalCutPusher::FinalCutPusher(Services services) : m_services(std::move(services)) { }

FinalCutPusher::~FinalCutPusher()
{
    if (m_timelinePush)
        m_timelinePush();
    if (m_gradePush)
        m_gradePush();
}

void FinalCutPusher::schedule(const Project& project)
{
    if (project.finalCutTimeline && ProjectFacts::hasTimelineClips(project)) {
        std::vector<ClipRecord> clips;
        // Clips without a timelineStart are not part of the timeline and stay out of what is sent.
        for (const ClipRecord& clip : project.clips)
            if (clip.timelineStart)
                clips.push_back(clip);
        auto timeline = FinalCutLink::LinkedTimeline::make(project.timelineName, clips, project.groups);
        // The armed push must be cancelled before it is replaced, or both would fire and the older
        // snapshot would be written as well.
        if (m_timelinePush)
            m_timelinePush();
        m_timelinePush =
            m_services.schedule(kDelay, [this, timeline = std::move(timeline), instance = *project.finalCutTimeline] {
                // Cleared before the push, so that timelineArmed turns false and the next schedule
                // does not cancel a timer that has already fired.
                m_timelinePush = nullptr;
                pushTimeline(timeline, instance);
            });
    }
    const auto selected = ProjectFacts::selectedClip(project);
    if (selected && project.clips[*selected].finalCutInstance) {
        const ClipRecord& clip = project.clips[*selected];
        if (m_gradePush)
            m_gradePush();
        m_gradePush = m_services.schedule(kDelay, [this, grade = clip.grade, instance = *clip.finalCutInstance] {
            m_gradePush = nullptr;
            pushToFinalCut(grade, instance);
        });
    }
}

void FinalCutPusher::pushTimeline(const FinalCutLink::LinkedTimeline& timeline, const std::string& instance)
{
    send(FinalCutLink::encode(timeline), instance, m_services.writeTimeline, kTimelineFailure);
}

void FinalCutPusher::pushToFinalCut(const Grade& grade, const std::string& instance)
{
    send(FinalCutLink::encode(grade), instance, m_services.writeGrade, kGradeFailure);
}

void FinalCutPusher::remember(const std::string& instance, const std::string& text) { m_sent[key(instance)] = text; }

std::string FinalCutPusher::sent(const std::string& instance) const
{
    const auto found = m_sent.find(key(instance));
    return found == m_sent.end() ? std::string() : found->second;
}

void FinalCutPusher::send(const std::optional<std::string>& text, const std::string& instance, const Write& write,
                          const char* failure)
{
    if (!text)
        return;
    const auto found = m_sent.find(key(instance));
    if (found != m_sent.end() && found->second == *text)
        return;
    try {
        // A failed write leaves m_sent as it was, so the next push of the same text tries again.
        write(*text, instance);
    } catch (const std::exception& error) {
        m_services.report(failure + std::string(error.what()));
        return;
    }
    // Recorded and announced only after the write succeeded, so a receiver of the notification
    // finds the new text in place.
    m_sent[key(instance)] = *text;
    m_services.post(FinalCutLink::gradeChanged, key(instance));
}

// Ids differ in letter case only between senders; the link folder is named by the upper-case form.
std::string FinalCutPusher::key(const std::string& instance)
{
    // An id with no canonical form is used as it stands. remember, sent and send all go through
    // this key, so they meet in the same entry.
    return FinalCutLink::canonicalInstance(instance).value_or(instance);
}
