#pragma once
// A serial queue: jobs run one at a time, in the order they were submitted, on one worker thread
// of the queue's own. Submitting never waits for the job. The label names the worker thread (cut
// to the 15 characters a thread name holds), so that debuggers and profilers tell queues apart.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace platform::dispatch {

class SerialQueue {
public:
    explicit SerialQueue(std::string label = {});
    // Runs every job still waiting, then ends the worker.
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void async(std::function<void()> job);
    // Waits until every job submitted before this call has run. On the worker itself it returns at
    // once, since waiting there would never end.
    void sync();

    const std::string& label() const { return m_label; }

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_progress;
    std::deque<std::function<void()>> m_jobs;
    std::string m_label;
    std::uint64_t m_submitted = 0;
    std::uint64_t m_finished = 0;
    bool m_stopping = false;
    std::thread m_worker;
};

} // namespace platform::dispatch
