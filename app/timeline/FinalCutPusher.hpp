#pragma once
// The two pushes to Final Cut's effects: the selected clip's grade to its per-clip effect and the
// timeline to the project's timeline effect. Each is debounced (every request re-arms it kDelay
// ahead, with the value of that request) and writes only when its text differs from the last text
// exchanged with the instance; a write is followed by the grade notification.

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "core/link/LinkedTimeline.hpp"
#include "core/link/Project.hpp"

class FinalCutPusher {
public:
    static constexpr double kDelay = 0.08;
    static constexpr const char* kTimelineFailure = "Could not send the timeline to Final Cut: ";
    static constexpr const char* kGradeFailure = "Could not send the grade to Final Cut: ";

    // Runs work once after the delay in seconds, on the main thread; the result cancels it.
    using Cancel = std::function<void()>;
    using Schedule = std::function<Cancel(double seconds, std::function<void()> work)>;
    using Write = std::function<void(std::string_view text, std::string_view instance)>;

    struct Services {
        Schedule schedule;
        Write writeGrade;    // throws on failure
        Write writeTimeline; // throws on failure
        std::function<void(const std::string& name, const std::string& object)> post;
        // A failed write: the status-line message.
        std::function<void(const std::string& message)> report;
    };

    explicit FinalCutPusher(Services services);
    // Cancels what is armed: nothing fires for a pusher that is gone.
    ~FinalCutPusher();
    FinalCutPusher(const FinalCutPusher&) = delete;
    FinalCutPusher& operator=(const FinalCutPusher&) = delete;

    // Arms the timeline push when the project is linked to a timeline effect and has timeline
    // clips, and the grade push when the selected clip is linked to a per-clip effect. A push whose
    // condition fails stays as it was.
    void schedule(const Project& project);
    bool timelineArmed() const { return bool(m_timelinePush); }
    bool gradeArmed() const { return bool(m_gradePush); }

    // Send now. Nothing for a value JSON cannot carry or a text already exchanged.
    void pushTimeline(const FinalCutLink::LinkedTimeline& timeline, const std::string& instance);
    void pushToFinalCut(const Grade& grade, const std::string& instance);

    // Records text as exchanged with the instance without writing (a value read from it).
    void remember(const std::string& instance, const std::string& text);
    // The last text exchanged with the instance, empty when none.
    std::string sent(const std::string& instance) const;

private:
    void send(const std::optional<std::string>& text, const std::string& instance, const Write& write,
              const char* failure);
    static std::string key(const std::string& instance);

    Services m_services;
    std::map<std::string, std::string> m_sent;
    Cancel m_timelinePush;
    Cancel m_gradePush;
};
