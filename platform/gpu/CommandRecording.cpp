#include "gpu/CommandRecording.hpp"

namespace platform::gpu {

void RecordingCommandBuffer::addCompletedHandler(std::function<void(CommandBuffer&)> handler)
{
    const std::lock_guard lock(m_mutex);
    m_handlers.push_back(std::move(handler));
}

void RecordingCommandBuffer::record(Command command)
{
    const std::lock_guard lock(m_mutex);
    m_commands.push_back(std::move(command));
}

void RecordingCommandBuffer::fail(std::string message)
{
    const std::lock_guard lock(m_mutex);
    if (m_error.empty())
        m_error = std::move(message);
}

void RecordingCommandBuffer::commit()
{
    std::vector<Command> commands;
    {
        const std::lock_guard lock(m_mutex);
        if (m_status != Status::notEnqueued)
            return;
        m_status = Status::committed;
        commands.swap(m_commands);
    }
    std::string error;
    {
        const std::lock_guard lock(m_mutex);
        error = m_error;
    }
    if (m_encoderOpen && error.empty())
        error = "A command encoder was still open when the command buffer was committed.";
    for (Command& command : commands) {
        if (!error.empty())
            break;
        error = command();
    }
    const std::string finished = finish();
    if (error.empty())
        error = finished;
    std::vector<std::function<void(CommandBuffer&)>> handlers;
    {
        const std::lock_guard lock(m_mutex);
        m_error = error;
        m_status = error.empty() ? Status::completed : Status::error;
        handlers.swap(m_handlers);
    }
    for (auto& handler : handlers)
        handler(*this);
}

CommandBuffer::Status RecordingCommandBuffer::status() const
{
    const std::lock_guard lock(m_mutex);
    return m_status;
}

std::string RecordingCommandBuffer::error() const
{
    const std::lock_guard lock(m_mutex);
    return m_error;
}

} // namespace platform::gpu
