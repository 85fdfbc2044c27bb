#pragma once
// The backend-neutral part of command buffers: a list of recorded commands run in order at commit,
// the first failure ending the buffer with its message.

#include "gpu/Gpu.hpp"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace platform::gpu {

class RecordingCommandBuffer : public CommandBuffer {
public:
    // A command returns an empty text on success, else what went wrong.
    using Command = std::function<std::string()>;

    void addCompletedHandler(std::function<void(CommandBuffer&)> handler) override;
    void commit() override;
    void waitUntilCompleted() override {}
    Status status() const override;
    std::string error() const override;

    // For encoders.
    void record(Command command);
    void fail(std::string message);
    bool encoderOpen() const { return m_encoderOpen; }
    void setEncoderOpen(bool open) { m_encoderOpen = open; }

protected:
    // Runs after the commands, before the completion handlers (the OpenCL backend waits for its queue).
    virtual std::string finish() { return {}; }

private:
    mutable std::mutex m_mutex;
    std::vector<Command> m_commands;
    std::vector<std::function<void(CommandBuffer&)>> m_handlers;
    Status m_status = Status::notEnqueued;
    std::string m_error;
    bool m_encoderOpen = false;
};

// Checks shared by both backends' encoders.
struct BindingTable {
    struct Binding {
        enum class Kind { none, buffer, bytes } kind = Kind::none;
        std::shared_ptr<Buffer> buffer;
        size_t offset = 0;
        std::vector<unsigned char> bytes;
    };
    std::vector<Binding> bindings;

    Binding& at(unsigned index)
    {
        if (bindings.size() <= index)
            bindings.resize(index + 1);
        return bindings[index];
    }
};

} // namespace platform::gpu
