#pragma once
// Background tasks: work that runs on a thread of the shared pool and hands its result to a
// continuation on the main thread. The handle cancels the task: work that has not started is
// skipped, running work may poll isCancelled(), and the continuation of a cancelled task never runs.

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

#include "platform/dispatch/MainQueue.hpp"

namespace platform::dispatch {

class Task {
public:
    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled.load(); }

private:
    std::atomic<bool> m_cancelled{false};
};
using TaskHandle = std::shared_ptr<Task>;

// Runs `work` on a pool thread.
void runInBackground(std::function<void()> work);

// Runs `work(task)` on a pool thread, then `continuation(result)` on the main thread, unless the
// task was cancelled by then.
template<typename Result>
TaskHandle background(std::function<Result(const Task&)> work, std::function<void(Result)> continuation)
{
    auto task = std::make_shared<Task>();
    runInBackground([task, work = std::move(work), continuation = std::move(continuation)]() mutable {
        if (task->isCancelled())
            return;
        auto result = std::make_shared<Result>(work(*task));
        mainAsync([task, result, continuation = std::move(continuation)] {
            if (!task->isCancelled())
                continuation(std::move(*result));
        });
    });
    return task;
}

} // namespace platform::dispatch
