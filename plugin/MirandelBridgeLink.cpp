// The plug-in's side of the link traffic: the application check, grade and timeline files, the
// grade under a timeline time and the frames handed to the application.

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "core/link/AppRunning.hpp"
#include "core/link/FrameFile.hpp"
#include "core/link/LinkFileIO.hpp"
#include "core/link/LinkFolder.hpp"
#include "core/link/LinkGradeFiles.hpp"
#include "core/link/LinkNotifications.hpp"
#include "core/link/LinkedTimeline.hpp"
#include "core/model/Utf8.hpp"
#include "platform/notify/Notifications.hpp"
#include "platform/paths/Files.hpp"
#include "plugin/MirandelBridge.hpp"
#include "plugin/ServiceLog.hpp"

namespace MirandelBridge {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kAppCheckInterval = std::chrono::seconds(1);

struct AppCheck {
    std::mutex mutex;
    // Empty until the first check, which makes the first call ask whatever the clock says.
    std::optional<Clock::time_point> last;
    bool running = false;
};

AppCheck& appCheck()
{
    static AppCheck shared;
    return shared;
}

// One log line per refused text of an instance, however often it is read again.
void logRefusedOnce(std::string_view instance, std::string_view what, const std::string& text)
{
    static std::mutex mutex;
    // Holds the hash of the last refused text for each instance, not the text itself. A different
    // refused text replaces it and is logged.
    static std::map<std::string, size_t, std::less<>> refused;
    const size_t hash = std::hash<std::string>()(text);
    {
        // The lock covers only the map, so the log is written after it is released.
        const std::lock_guard lock(mutex);
        auto [it, added] = refused.try_emplace(std::string(instance), hash);
        if (!added && it->second == hash)
            return;
        it->second = hash;
    }
    ServiceLog::write("Quorin Pro: refused the " + std::string(what) + " of " + std::string(instance) +
                      ": it fails the project's checks");
}

using PathOf = std::filesystem::path (*)(const Uuid&);

// The id must parse and its folder pass the directory check before a path is built from it. A
// missing file, a failed read and bad UTF-8 all end in the same empty result, without a log line.
std::optional<std::string> readLinkText(std::string_view instance, PathOf pathOf)
{
    const auto id = FinalCutLink::instanceId(instance);
    if (!id || !FinalCutLink::isRealDirectory(*id))
        return std::nullopt;
    std::string text;
    std::error_code error;
    if (!platform::files::readWhole(pathOf(*id), text, error, platform::files::kMaxDocumentBytes) ||
        !utf8::isValid(text))
        return std::nullopt;
    return text;
}

// An id that does not parse is ignored silently. The && order matters, as the id may be
// dereferenced only once it is known to exist.
void removeLinkFile(std::string_view instance, PathOf pathOf)
{
    if (const auto id = FinalCutLink::instanceId(instance); id && FinalCutLink::isRealDirectory(*id))
        FinalCutLink::io::removeQuietly(pathOf(*id));
}

using Writer = void (*)(std::string_view, std::string_view);

// The shared path of sendGrade and sendTimeline. Exceptions from the writer end here as a log
// line, so the callers do not learn of a failed write.
void sendText(std::string_view text, std::string_view instance, Writer write, PathOf pathOf, const char* failure)
{
    if (text.empty()) {
        removeLinkFile(instance, pathOf);
        return;
    }
    try {
        write(text, instance);
    } catch (const std::exception& error) {
        ServiceLog::write(std::string("Quorin Pro: could not hand the ") + failure + " to the app (" + error.what() +
                          ")");
    }
}

struct TimelineCache {
    std::mutex mutex;
    // Decoded timelines by their full text; any change to the text makes a new entry.
    std::map<std::string, FinalCutLink::LinkedTimeline, std::less<>> entries;
};

TimelineCache& timelineCache()
{
    static TimelineCache shared;
    return shared;
}

// A serial queue of frame writes on one thread, started with the first frame and joined when the
// service unloads.
class FrameQueue {
public:
    // The flag is set under the mutex so the worker cannot miss it between testing its condition
    // and going to sleep. Work already queued is still carried out before the join returns.
    ~FrameQueue()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    void submit(std::function<void()> work)
    {
        const std::lock_guard lock(m_mutex);
        m_work.push_back(std::move(work));
        // The new thread blocks on m_mutex at the top of run until this call lets go of it, so it
        // finds the work already queued.
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
        m_wake.notify_all();
    }

    void waitUntilEmpty()
    {
        std::unique_lock lock(m_mutex);
        // An empty queue is not enough: the last item leaves m_work before it runs, and m_busy
        // covers that stretch.
        m_idle.wait(lock, [this] { return m_work.empty() && !m_busy; });
    }

    // Frames whose write is queued or running, by instance.
    std::mutex inFlightMutex;
    // Guarded by inFlightMutex, separately from the queue's own m_mutex.
    std::set<std::string, std::less<>> inFlight;

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stopping || !m_work.empty(); });
            // Reached with no work only when stopping, so the thread ends after the queue has
            // drained.
            if (m_work.empty())
                return;
            auto work = std::move(m_work.front());
            m_work.pop_front();
            m_busy = true;
            // Work runs unlocked, so render threads can submit further frames during a slow file
            // write.
            lock.unlock();
            work();
            lock.lock();
            m_busy = false;
            m_idle.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_work;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread;
};

FrameQueue& frameQueue()
{
    static FrameQueue shared;
    return shared;
}

// Relies on sendFrame having checked that data holds exactly width * height pixels; the row copies
// below do no checks of their own.
void writeFrame(const std::vector<std::byte>& data, int64_t width, int64_t height, const std::string& instance,
                double time)
{
    const size_t rowBytes = size_t(width) * FinalCutLink::kFrameBytesPerPixel;
    std::vector<std::uint8_t> flipped(data.size());
    // Reverses the row order: with height 3, output row 0 takes source row 2, row 1 stays and row
    // 2 takes source row 0.
    for (int64_t row = 0; row < height; ++row)
        std::memcpy(flipped.data() + size_t(row) * rowBytes, data.data() + size_t(height - 1 - row) * rowBytes,
                    rowBytes);
    const std::optional<double> stamp = std::isfinite(time) ? std::optional(time) : std::nullopt;
    try {
        // The file is written before the notification is posted, so a receiver finds the new
        // frame. If the write fails, nothing is posted.
        FinalCutLink::writeFrame(flipped, width, height, instance, stamp);
    } catch (const std::exception&) {
        return; // the next frame of the instance may do better
    }
    try {
        platform::notify::post(FinalCutLink::frameChanged, instance);
    } catch (const std::exception&) {
        // A host without an application object: the file is there for the next poll of the app.
    }
}

} // namespace

bool appIsRunning()
{
    AppCheck& check = appCheck();
    // Held across the check itself, so threads arriving together wait for one answer instead of
    // each asking.
    const std::lock_guard lock(check.mutex);
    const auto now = Clock::now();
    // An answer up to and including one second old is reused. The steady clock keeps this right
    // when the system time is changed.
    if (!check.last || now - *check.last > kAppCheckInterval) {
        check.running = FinalCutLink::appIsRunning();
        check.last = now;
    }
    return check.running;
}

const char* gradeNotification() { return FinalCutLink::gradeChanged; }

std::optional<std::string> gradeFromApp(std::string_view instance)
{
    auto text = readLinkText(instance, FinalCutLink::gradeURL);
    // An empty file is not a refusal: it skips the decoder and comes back as an empty string,
    // distinct from no value.
    if (text && !text->empty() && !decodeGrade(*text)) {
        logRefusedOnce(instance, "grade", *text);
        return std::nullopt;
    }
    return text;
}

std::optional<std::string> timelineFromApp(std::string_view instance)
{
    auto text = readLinkText(instance, FinalCutLink::timelineURL);
    if (text && !text->empty() && !FinalCutLink::decodeTimeline(*text)) {
        logRefusedOnce(instance, "timeline", *text);
        return std::nullopt;
    }
    return text;
}

void sendGrade(std::string_view text, std::string_view instance)
{
    sendText(text, instance, FinalCutLink::writeGrade, FinalCutLink::gradeURL, "grade");
}

void sendTimeline(std::string_view text, std::string_view instance)
{
    sendText(text, instance, FinalCutLink::writeTimeline, FinalCutLink::timelineURL, "project");
}

// A file whose time cannot be read is skipped, so one file is enough for a result, and nothing
// comes back only when both fail or the id is invalid.
std::optional<std::filesystem::file_time_type> linkModified(std::string_view instance)
{
    const auto id = FinalCutLink::instanceId(instance);
    if (!id)
        return std::nullopt;
    std::optional<std::filesystem::file_time_type> latest;
    for (const auto& file : {FinalCutLink::gradeURL(*id), FinalCutLink::timelineURL(*id)}) {
        std::error_code error;
        const auto time = std::filesystem::last_write_time(file, error);
        if (!error && (!latest || time > *latest))
            latest = time;
    }
    return latest;
}

// The decoded timeline is cached by its text, so repeated calls for different times parse the JSON
// once. Text that does not decode is not cached.
std::optional<std::string> timelineGrade(std::string_view text, double seconds, double sequenceStart)
{
    std::vector<ClipRecord> clips;
    {
        TimelineCache& cache = timelineCache();
        const std::lock_guard lock(cache.mutex);
        auto hit = cache.entries.find(text);
        if (hit == cache.entries.end()) {
            auto decoded = FinalCutLink::decodeTimeline(text);
            if (!decoded)
                return std::nullopt;
            if (cache.entries.size() > kTimelineCacheLimit)
                cache.entries.clear();
            hit = cache.entries.emplace(std::string(text), std::move(*decoded)).first;
        }
        // Copies the clips so that the search and encoding below run without the lock, and a later
        // clearing of the cache cannot pull them away.
        clips = hit->second.clips;
    }
    // The time is tried as given, then relative to the sequence start: with seconds 3605 and
    // sequenceStart 3600, a miss at 3605 is followed by a search at 5.
    auto clip = FinalCutLink::clip(seconds, clips);
    if (!clip)
        clip = FinalCutLink::clip(seconds - sequenceStart, clips);
    // A clip found at the unshifted time settles the matter; if it has no flows, the shifted time
    // is not tried.
    if (!clip || !clip->grade.flows || clip->grade.flows->empty())
        return std::nullopt;
    return FinalCutLink::encode(clip->grade);
}

size_t timelineCacheSize()
{
    TimelineCache& cache = timelineCache();
    const std::lock_guard lock(cache.mutex);
    return cache.entries.size();
}

void sendFrame(std::span<const std::byte> data, int64_t width, int64_t height, std::string_view instance, double time)
{
    // The sizes must match exactly, as the row copies in writeFrame depend on it. The sign checks
    // come first because a negative size would wrap when cast to size_t.
    if (width <= 0 || height <= 0 || data.size() != size_t(width) * size_t(height) * FinalCutLink::kFrameBytesPerPixel)
        return;
    FrameQueue& queue = frameQueue();
    {
        const std::lock_guard lock(queue.inFlightMutex);
        // emplace reports whether the id was new, so testing and marking happen in one step.
        // Different instances do not block each other here, though their writes share one thread.
        if (!queue.inFlight.emplace(instance).second)
            return;
    }
    // The span only borrows the caller's pixels and the write happens later on another thread, so
    // pixels and id are copied into the task.
    queue.submit([&queue, copy = std::vector<std::byte>(data.begin(), data.end()), width, height,
                  id = std::string(instance), time] {
        writeFrame(copy, width, height, id, time);
        // The mark is cleared after a failed write too, since writeFrame catches those exceptions;
        // otherwise the instance could send no more frames. It also happens before the queue
        // counts as idle, so waitForFrames returns with the mark gone.
        const std::lock_guard lock(queue.inFlightMutex);
        queue.inFlight.erase(id);
    });
}

void waitForFrames() { frameQueue().waitUntilEmpty(); }

} // namespace MirandelBridge
