#include "platform/dispatch/WorkItem.hpp"

namespace platform::dispatch {

WorkItem::WorkItem(std::function<void()> action) : m_action(std::move(action)) { }

std::shared_ptr<WorkItem> WorkItem::make(std::function<void()> action)
{
    return std::make_shared<WorkItem>(std::move(action));
}

void WorkItem::cancel() { m_cancelled = true; }

void WorkItem::perform()
{
    const std::lock_guard lock(m_running);
    if (m_done || m_cancelled)
        return;
    m_done = true;
    // Released before it runs: what the action captured may own this very item.
    std::function<void()> action = std::move(m_action);
    m_action = nullptr;
    action();
}

} // namespace platform::dispatch
