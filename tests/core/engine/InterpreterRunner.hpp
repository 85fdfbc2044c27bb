/*
 * Compiles the kernel once and then grades any number of pixel buffers with it. Construction sets
 * up the pipeline and queue, upload() puts an op list with its tables on the device, and run() or
 * dispatch() executes it and waits for the result. Callers check ready() after construction, since
 * the other calls use the pipeline and queue without testing them.
 */
#pragma once
// Runs the op-list interpreter kernel (mirandelApply of QuorinPro.cl) over a buffer of pixels on
// one device, for tests and benchmarks.

#include <memory>
#include <string>
#include <vector>

#include "core/engine/GPUProgramKernels.hpp"
#include "core/engine/GPUProgramTables.hpp"
#include "platform/gpu/Gpu.hpp"

class InterpreterRunner {
public:
    // Doesn't throw when a build step fails: it leaves the pipeline empty, so ready() is false and
    // error() has the reason.
    explicit InterpreterRunner(std::shared_ptr<platform::gpu::Device> device,
                               const platform::gpu::KernelSource& source = GPUProgram::kernelSource())
        : m_device(std::move(device))
    {
        const auto library = m_device->makeLibrary(source, m_error);
        if (!library)
            return;
        const auto function = library->makeFunction("mirandelApply");
        if (!function) {
            m_error = "no function mirandelApply";
            return;
        }
        m_pipeline = m_device->makeComputePipelineState(*function, m_error);
        m_queue = m_device->makeCommandQueue();
    }

    bool ready() const { return m_pipeline && m_queue; }
    const std::string& error() const { return m_error; }
    platform::gpu::Device& device() { return *m_device; }

    // Everything a run binds besides the pixels, uploaded once.
    struct Program {
        std::shared_ptr<platform::gpu::Buffer> list;
        std::shared_ptr<platform::gpu::Buffer> tables;
        std::shared_ptr<platform::gpu::Texture> gamut;
    };
    Program upload(const std::vector<float>& list, const std::vector<int>& slots,
                   std::shared_ptr<platform::gpu::Texture> gamut = nullptr)
    {
        // The slots must be those compiled together with this list, since its transforms refer to
        // tables by slot number. With no slots there is still one table, so the buffer is never
        // empty.
        const std::vector<float> tables = GPUProgram::tables(slots);
        Program p;
        p.list = m_device->makeBuffer(list.data(), list.size() * sizeof(float));
        p.tables = m_device->makeBuffer(tables.data(), tables.size() * sizeof(float));
        // The kernel's texture binding is always filled; without a gamut table it gets the small 2
        // x 2 x 2 texture of zeros.
        p.gamut = gamut ? std::move(gamut) : GPUProgram::gamutLUTTexture(*m_device, nullptr);
        return p;
    }

    // RGBA pixels of a width x height picture, graded from op-list position `start`.
    std::vector<float> run(const Program& program, const std::vector<float>& pixels, int width, int height,
                           int start = 0)
    {
        // Sizes both buffers from the pixels, so the vector must hold width * height * 4 floats.
        const size_t bytes = pixels.size() * sizeof(float);
        auto input = m_device->makeBuffer(pixels.data(), bytes);
        auto output = m_device->makeBuffer(bytes);
        dispatch(program, input, output, width, height, start);
        std::vector<float> result(pixels.size());
        output->read(0, result.data(), bytes);
        return result;
    }

    // One dispatch on buffers already on the device; returns false when the device reports an error.
    bool dispatch(const Program& program, const std::shared_ptr<platform::gpu::Buffer>& input,
                  const std::shared_ptr<platform::gpu::Buffer>& output, int width, int height, int start = 0)
    {
        GPUProgram::Place place;
        place.width = width;
        place.height = height;
        // The picture is graded as a whole, so the region and the full picture have the same size.
        place.pictureWidth = width;
        place.pictureHeight = height;
        // Counted in floats; a spatial mark's resume value is a valid start.
        place.start = start;
        place.gamutSize = int(program.gamut->width());
        auto commands = m_queue->makeCommandBuffer();
        auto encoder = commands->makeComputeCommandEncoder();
        encoder->setComputePipelineState(m_pipeline);
        // The numbers 0 to 5 are the kernel's argument positions and must change together with its
        // signature.
        encoder->setBuffer(input, 0, 0);
        encoder->setBuffer(output, 0, 1);
        encoder->setBuffer(program.tables, 0, 2);
        encoder->setBuffer(program.list, 0, 3);
        encoder->setTexture(program.gamut, 4);
        encoder->setValue(place, 5);
        // One thread per pixel, in groups of 16 x 16.
        encoder->dispatchThreads({size_t(width), size_t(height), 1}, {16, 16, 1});
        encoder->endEncoding();
        commands->commit();
        // The status is final only after this wait, and run() reads the output as soon as
        // dispatch() returns.
        commands->waitUntilCompleted();
        if (commands->status() != platform::gpu::CommandBuffer::Status::completed)
            m_error = commands->error();
        return commands->status() == platform::gpu::CommandBuffer::Status::completed;
    }

private:
    std::shared_ptr<platform::gpu::Device> m_device;
    std::shared_ptr<platform::gpu::ComputePipelineState> m_pipeline;
    std::shared_ptr<platform::gpu::CommandQueue> m_queue;
    std::string m_error;
};
