/*
 * Holds recorded commands back until commit, then runs them in order on the calling thread and
 * settles the status before it calls the completion handlers. The mutex guards the lists, the
 * status and the error text, but is released while commands and handlers run, so these may call
 * back into the buffer. Commands and failures have to be recorded before commit, which takes them
 * over once. Separately, checkBindings compares an encoder's binding table with the parameters of
 * a kernel.
 */
#include "platform/gpu/CommandRecording.hpp"

#include <algorithm>

#include "platform/gpu/cpu/KernelEntry.hpp"

namespace platform::gpu {

void RecordingCommandBuffer::addCompletedHandler(std::function<void(CommandBuffer&)> handler)
{
    {
        const std::lock_guard lock(m_mutex);
        // A committed buffer still takes handlers, because commit sets the final status and swaps
        // the list out under one lock; no handler can fall between the two.
        if (m_status == Status::notEnqueued || m_status == Status::committed) {
            m_handlers.push_back(std::move(handler));
            return;
        }
    }
    // Already finished: a handler added now would otherwise never run.
    handler(*this);
}

void RecordingCommandBuffer::record(Command command)
{
    const std::lock_guard lock(m_mutex);
    m_commands.push_back(std::move(command));
}

void RecordingCommandBuffer::fail(std::string message)
{
    const std::lock_guard lock(m_mutex);
    // The first message stays, since later failures are often consequences of it.
    if (m_error.empty())
        m_error = std::move(message);
}

void RecordingCommandBuffer::commit()
{
    std::vector<Command> commands;
    {
        const std::lock_guard lock(m_mutex);
        // A second commit does nothing, so the commands run at most once.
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
    // An encoder left open stops every command from running, but an earlier failure keeps its own
    // message.
    if (encoderOpen() && error.empty())
        error = "A command encoder was still open when the command buffer was committed.";
    for (Command& command : commands) {
        if (!error.empty())
            break;
        error = command();
    }
    // Called even after a failure, since commands before the failing one may have left work to
    // wait for. Its message counts only when no command failed.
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
    // The lock is released by now; a handler that asks for status() or error() would otherwise
    // block on the mutex its own thread holds.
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

std::string checkBindings(const cpu::KernelEntry& entry, const BindingTable& table, const char* deviceName,
                          const std::function<bool(const Buffer*)>& ownsBuffer)
{
    using Kind = BindingTable::Binding::Kind;
    // Bindings past the kernel's parameters are left alone: an encoder keeps its bindings for the
    // kernels it dispatches later, and each takes only its own.
    for (size_t i = 0; i < entry.paramCount; ++i) {
        const std::string argument = "argument " + std::to_string(i);
        const cpu::ParamInfo& param = entry.params[i];
        if (i >= table.bindings.size() || table.bindings[i].kind == Kind::none)
            return argument + " is not set";
        const BindingTable::Binding& b = table.bindings[i];
        if (param.isPointer) {
            if (b.kind != Kind::buffer || !b.buffer || !ownsBuffer(b.buffer.get()))
                return argument + " needs a buffer of the " + deviceName + " device";
            // In a buffer of 16 bytes, offset 15 passes this test and 16 does not; an empty buffer
            // fails at any offset.
            if (b.offset >= b.buffer->length())
                return argument + " is bound at or past the end of its buffer";
            if (b.offset % param.pointeeAlign != 0)
                return argument + " is bound at an offset that is not a multiple of " +
                    std::to_string(param.pointeeAlign);
        } else if (b.kind != Kind::bytes || b.bytes.size() != param.size) {
            // The size must match exactly: 12 bytes bound to a parameter of 16 are refused, and so
            // are 20.
            return argument + " needs " + std::to_string(param.size) + " bytes";
        }
    }
    return {};
}

} // namespace platform::gpu
