/*
 * Feeds one worker thread from a locked queue and counts jobs in and out, so that sync can wait by
 * number.
 */
#include "platform/dispatch/SerialQueue.hpp"

#include <pthread.h>

namespace platform::dispatch {

// m_worker is declared last, so the thread starts only once the fields it uses exist.
SerialQueue::SerialQueue(std::string label) : m_label(std::move(label)), m_worker([this] { run(); }) { }

SerialQueue::~SerialQueue()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_worker.join();
}

void SerialQueue::async(std::function<void()> job)
{
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        ++m_submitted;
    }
    m_wake.notify_one();
}

void SerialQueue::sync()
{
    if (std::this_thread::get_id() == m_worker.get_id())
        return;
    std::unique_lock lock(m_mutex);
    // Jobs finish in submission order, so a count is enough: with 5 submitted and 3 finished, this
    // waits for 2 more, whatever is added later.
    const std::uint64_t ticket = m_submitted;
    m_progress.wait(lock, [&] { return m_finished >= ticket; });
}

void SerialQueue::run()
{
    if (!m_label.empty())
        pthread_setname_np(pthread_self(), m_label.substr(0, 15).c_str());
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_stopping || !m_jobs.empty(); });
        if (m_jobs.empty())
            return; // stopping, and nothing is left
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // Unlocked while the job runs, so that the job and other threads can submit more.
        lock.unlock();
        job();
        lock.lock();
        ++m_finished;
        m_progress.notify_all();
    }
}

} // namespace platform::dispatch
