#pragma once
// The backend-neutral part of command buffers: a list of recorded commands run in order at commit,
// the first failure ending the buffer with its message.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gpu/Gpu.hpp"

namespace platform::gpu {

class RecordingCommandBuffer : public CommandBuffer {
public:
    // A command returns an empty text on success, else what went wrong.
    using Command = std::function<std::string()>;

    void addCompletedHandler(std::function<void(CommandBuffer&)> handler) override;
    void commit() override;
    void waitUntilCompleted() override { }
    Status status() const override;
    std::string error() const override;

    // For encoders.
    void record(Command command);
    void fail(std::string message);
    bool encoderOpen() const { return m_encoderOpen.load(); }
    void setEncoderOpen(bool open) { m_encoderOpen.store(open); }

protected:
    // Runs after the commands, before the completion handlers (the OpenCL backend waits for its queue).
    virtual std::string finish() { return {}; }

private:
    mutable std::mutex m_mutex;
    std::vector<Command> m_commands;
    std::vector<std::function<void(CommandBuffer&)>> m_handlers;
    Status m_status = Status::notEnqueued;
    std::string m_error;
    std::atomic<bool> m_encoderOpen = false;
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

namespace cpu {
struct KernelEntry;
}

// What is wrong with the bindings for a kernel's parameters, as clSetKernelArg and the dispatch would
// see it; empty when they fit. ownsBuffer tells whether a buffer belongs to the device.
std::string checkBindings(const cpu::KernelEntry& entry, const BindingTable& table, const char* deviceName,
                          const std::function<bool(const Buffer*)>& ownsBuffer);

// An encoder that records its bindings; a backend adds the dispatch.
template<class Pipeline, class CommandBufferType> class RecordingEncoder : public ComputeCommandEncoder {
public:
    RecordingEncoder(std::shared_ptr<CommandBufferType> buffer, const char* deviceName)
        : m_buffer(std::move(buffer)), m_deviceName(deviceName)
    {
    }

    void setComputePipelineState(std::shared_ptr<ComputePipelineState> pipeline) override
    {
        m_pipeline = std::dynamic_pointer_cast<Pipeline>(pipeline);
        if (!m_pipeline)
            m_buffer->fail(std::string("The pipeline does not belong to the ") + m_deviceName + " device.");
    }
    void setBuffer(std::shared_ptr<Buffer> buffer, size_t offset, unsigned index) override
    {
        auto& b = m_bindings.at(index);
        b.kind = BindingTable::Binding::Kind::buffer;
        b.offset = offset;
        b.buffer = std::move(buffer);
    }
    void setBytes(const void* bytes, size_t length, unsigned index) override
    {
        auto& b = m_bindings.at(index);
        b.kind = BindingTable::Binding::Kind::bytes;
        b.buffer.reset();
        b.bytes.assign(static_cast<const unsigned char*>(bytes), static_cast<const unsigned char*>(bytes) + length);
    }
    void setTexture(std::shared_ptr<Texture> texture, unsigned index) override
    {
        setBuffer(texture ? texture->storage() : nullptr, 0, index);
    }
    void endEncoding() override
    {
        if (!m_ended)
            m_buffer->setEncoderOpen(false);
        m_ended = true;
    }

protected:
    // False (and the command buffer failed) when no pipeline is set or the encoder has ended.
    bool readyToDispatch()
    {
        if (m_ended)
            m_buffer->fail("A dispatch came after the end of its command encoder.");
        else if (!m_pipeline)
            m_buffer->fail("A dispatch has no pipeline.");
        return !m_ended && m_pipeline != nullptr;
    }

    std::shared_ptr<CommandBufferType> m_buffer;
    std::shared_ptr<Pipeline> m_pipeline;
    BindingTable m_bindings;

private:
    const char* m_deviceName;
    bool m_ended = false;
};

} // namespace platform::gpu
