/*
 * Maps instance ids to open effects and brings the application's changes to them by two routes: a
 * thread that polls the link files' dates, and a notification observer. The poll and
 * registerEffect hand their deliveries to MainQueue with the id only, and the effect is looked up
 * when the work runs. The registry and the opened table have separate mutexes, and neither is held
 * while an effect is called.
 */
#include "plugin/LinkedEffects.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "core/link/LinkFolder.hpp"
#include "platform/notify/Notifications.hpp"
#include "plugin/MainQueue.hpp"
#include "plugin/MirandelBridge.hpp"
#include "plugin/MirandelEditorPlugIn.hpp"
#include "plugin/ServiceLog.hpp"

namespace LinkedEffects {
namespace {

// Ids are kept in their upper-case canonical form, whatever case a sender used.
std::string key(std::string_view instance) { return FinalCutLink::canonicalInstance(instance).value_or(""); }

std::string pointer(const void* p)
{
    std::ostringstream text;
    text << p;
    return text.str();
}

class Poll {
public:
    Poll() : m_thread([this] { run(); }) { }
    ~Poll()
    {
        {
            // Set under the mutex, so the poll thread cannot miss the wake-up between testing the
            // flag and going to sleep.
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

private:
    void run();
    void check(const std::string& instance);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::map<std::string, std::filesystem::file_time_type> m_seen; // the poll thread's alone
    // Declared last because the thread starts in the constructor and uses the members above at
    // once.
    std::thread m_thread;
};

struct Registry {
    std::mutex mutex;
    std::map<std::string, MirandelEditorPlugIn*, std::less<>> effects;
};

Registry& registry()
{
    static Registry shared;
    return shared;
}

// An effect that was closed before the delivery ran is no longer found, and the change is dropped.
void deliver(const std::string& instance, std::optional<std::string> object)
{
    if (MirandelEditorPlugIn* effect = find(instance))
        effect->appSentGrade(object);
}

void addGradeObserver()
{
    platform::notify::addObserver(
        MirandelBridge::gradeNotification(), [](const std::string&, const std::string& object) {
            if (MirandelEditorPlugIn* effect = find(object))
                effect->appSentGrade(object);
            else
                ServiceLog::write("Quorin Pro: no open effect for the app's change (" + object + ")");
        });
}

void observe()
{
    try {
        addGradeObserver();
    } catch (const std::exception& error) {
        // Hosts without an application object get the app's changes from the poll alone.
        ServiceLog::write(std::string("Quorin Pro: no grade notifications (") + error.what() + ")");
    }
}

// The poll, the observer and the registry start together, once per process.
void start()
{
    static std::once_flag started;
    std::call_once(started, [] {
        registry(); // made first, so that it outlives the poll's thread at exit
        static Poll poll;
        MainQueue::async(observe);
    });
}

void Poll::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        // Released during the file checks, so the destructor can set the flag without waiting for
        // the disk.
        lock.unlock();
        // The ids are copied so that the registry lock is not held while the dates are read.
        std::vector<std::string> ids;
        {
            Registry& shared = registry();
            const std::lock_guard registryLock(shared.mutex);
            for (const auto& entry : shared.effects)
                ids.push_back(entry.first);
        }
        for (const std::string& id : ids)
            check(id);
        lock.lock();
        m_wake.wait_for(lock, std::chrono::milliseconds(kPollIntervalMs), [this] { return m_stopping; });
    }
}

void Poll::check(const std::string& instance)
{
    // Without a date nothing is recorded, and the last one seen stays valid for the next round.
    const auto date = MirandelBridge::linkModified(instance);
    if (!date)
        return;
    const auto seen = m_seen.find(instance);
    if (seen != m_seen.end() && seen->second == *date)
        return;
    // The first date is only remembered, since registerEffect delivers the current text itself.
    // The dates A, A, B lead to one delivery, at B. The test is for inequality, so an older date
    // counts as a change too.
    const bool firstSighting = seen == m_seen.end();
    m_seen[instance] = *date;
    if (firstSighting)
        return;
    MainQueue::async([instance] {
        const bool open = find(instance) != nullptr;
        ServiceLog::write("Quorin Pro: the app changed " + instance + "; effect open: " + (open ? "1" : "0"));
        deliver(instance, instance);
    });
}

struct Opened {
    std::mutex mutex;
    std::set<std::string, std::less<>> ids;
};

Opened& opened()
{
    static Opened shared;
    return shared;
}

} // namespace

void registerEffect(MirandelEditorPlugIn* effect, std::string_view instance)
{
    start();
    if (!MirandelBridge::isValidInstance(instance))
        return;
    const std::string id = key(instance);
    {
        Registry& shared = registry();
        const std::lock_guard lock(shared.mutex);
        // A new id is added, the same effect again returns without a log line or delivery, and a
        // different effect takes the id over.
        auto [it, added] = shared.effects.try_emplace(id, effect);
        if (!added && it->second == effect)
            return;
        it->second = effect;
    }
    ServiceLog::write("Quorin Pro: effect " + pointer(effect) + " linked to " + id);
    // Must stay outside the registry lock: without an application object the work runs right here,
    // and find locks the same mutex.
    MainQueue::async([id] { deliver(id, id); });
}

void unregisterEffect(const MirandelEditorPlugIn* effect)
{
    Registry& shared = registry();
    const std::lock_guard lock(shared.mutex);
    // Searches by effect and not by id, because an effect registered under a second id keeps its
    // first entry as well.
    std::erase_if(shared.effects, [effect](const auto& entry) { return entry.second == effect; });
}

// The lock ends with the call, so it does not keep the returned effect alive.
MirandelEditorPlugIn* find(std::string_view instance)
{
    Registry& shared = registry();
    const std::lock_guard lock(shared.mutex);
    const auto it = shared.effects.find(key(instance));
    return it == shared.effects.end() ? nullptr : it->second;
}

size_t registeredCount()
{
    Registry& shared = registry();
    const std::lock_guard lock(shared.mutex);
    return shared.effects.size();
}

// Stored under the canonical id, so a later query matches whatever letter case it uses.
void markOpened(std::string_view instance)
{
    const std::lock_guard lock(opened().mutex);
    opened().ids.insert(key(instance));
}

bool isOpened(std::string_view instance)
{
    const std::lock_guard lock(opened().mutex);
    return isOpenedLocked(instance);
}

std::mutex& openedLock() { return opened().mutex; }

bool isOpenedLocked(std::string_view instance) { return opened().ids.count(key(instance)) > 0; }

} // namespace LinkedEffects
