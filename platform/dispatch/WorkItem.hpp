#pragma once
// A unit of work for a queue that can be cancelled until it runs. It runs at most once; an item
// cancelled before perform() begins never runs. Cancelling from any thread is safe.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace platform::dispatch {

class WorkItem {
public:
    explicit WorkItem(std::function<void()> action);
    static std::shared_ptr<WorkItem> make(std::function<void()> action);

    void cancel();
    bool isCancelled() const { return m_cancelled.load(); }
    // Runs the action unless the item was cancelled or has already run.
    void perform();

private:
    std::mutex m_running; // two performs on two threads run the action once
    std::function<void()> m_action;
    std::atomic<bool> m_cancelled{false};
    bool m_done = false;
};

} // namespace platform::dispatch
