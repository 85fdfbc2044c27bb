#pragma once
// One preview frame on the GPU layer: the grade's op list with its spatial passes, the monitoring
// aids, the shown bytes, the scope counts, the line-drawn trace images and the curve histogram, in
// one command buffer that the caller waits for.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/preview/Bitmap.hpp"
#include "app/preview/CurveHistogram.hpp"
#include "app/preview/ScopeTrace.hpp"
#include "app/preview/VideoScope.hpp"
#include "core/engine/SpatialPassesPipelines.hpp"
#include "core/model/CorrectionStage.hpp"
#include "core/model/Grade.hpp"
#include "platform/gpu/Gpu.hpp"

namespace preview {

struct PixelSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

using TraceSizes = std::map<VideoScope, PixelSize>;
using TraceImages = std::map<VideoScope, std::vector<Bitmap>>;

class GPUPreview {
public:
    static constexpr std::size_t maxCachedTables = 16;
    static constexpr int maxTraceWidth = 2400;
    static constexpr int maxTraceHeight = 1600;
    static constexpr int minTraceSize = 8;

    struct Frame {
        std::vector<std::uint8_t> bytes;
        std::vector<ScopeTrace> traces;
        std::optional<CurveHistogram> histogram;
        TraceImages traceImages;
    };

    // The application's instance on the system default device, made once; none when it cannot be
    // made (the reason is logged).
    static std::shared_ptr<GPUPreview> shared();
    // An instance on a given device; none and the reason in `error` on failure ("the preview
    // shaders did not compile (...)" when the device's compiler refuses the program).
    static std::shared_ptr<GPUPreview> make(const std::shared_ptr<platform::gpu::Device>& device, std::string& error);

    // Nothing when the grade has no program, the frame holds fewer than 4 floats or the device
    // fails; `rgba` is premultiplied RGBA, `width` pixels a row.
    std::optional<Frame> frame(const std::vector<float>& rgba, int width, const Grade& grade,
                               std::optional<int> inspecting, CorrectionStage stage,
                               const std::vector<VideoScope>& scopes, const ScopeStyle& style, bool histogram,
                               const TraceSizes& traceSizes = {}, float brightness = 1.0f);

    const std::shared_ptr<platform::gpu::Device>& device() const { return m_device; }
    // The transfer tables of a slot list through the cache; a cache holding more than 16 lists is
    // emptied before the new one is stored.
    std::shared_ptr<const std::vector<float>> transferTables(const std::vector<int>& slots);
    std::size_t cachedTableCount() const;

private:
    GPUPreview() = default;

    std::shared_ptr<platform::gpu::Device> m_device;
    std::shared_ptr<platform::gpu::CommandQueue> m_queue;
    std::shared_ptr<platform::gpu::ComputePipelineState> m_code;
    std::shared_ptr<platform::gpu::ComputePipelineState> m_apply;
    std::shared_ptr<platform::gpu::ComputePipelineState> m_frame;
    std::shared_ptr<platform::gpu::ComputePipelineState> m_histogram;
    std::shared_ptr<platform::gpu::ComputePipelineState> m_scope;
    std::shared_ptr<platform::gpu::ComputePipelineState> m_columns;
    std::shared_ptr<platform::gpu::ComputePipelineState> m_merge;
    std::shared_ptr<platform::gpu::ComputePipelineState> m_lines;
    std::shared_ptr<platform::gpu::ComputePipelineState> m_tone;
    std::shared_ptr<platform::gpu::Texture> m_gamut;
    std::shared_ptr<const SpatialPasses::Pipelines> m_spatial;
    // The frame-sized buffers of the last frame, taken by the next one of the same size (they are
    // overwritten whole, so none needs clearing); a frame running meanwhile makes its own.
    // The histogram's samples, every 7th pixel, lie in rows of the frame's width.
    struct FrameBuffers {
        std::size_t pixels = 0;
        std::size_t width = 0;
        std::shared_ptr<platform::gpu::Buffer> original, graded, shown, code, ranProgram, ranDisplay, samples,
            ranSamples;
    };
    static std::size_t sampleRows(std::size_t pixels, std::size_t width);
    FrameBuffers frameBuffers(std::size_t pixels, std::size_t width);
    void keepFrameBuffers(FrameBuffers buffers);
    FrameBuffers m_spareBuffers;
    mutable std::mutex m_lock;
    std::map<std::vector<int>, std::shared_ptr<const std::vector<float>>> m_tables;
};

} // namespace preview
