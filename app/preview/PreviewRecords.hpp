#pragma once
// Host mirrors of the records the preview kernels take by value (QuorinPreview.cl).

#include <array>
#include <cstdint>

namespace preview::records {

struct FrameParams {
    std::int32_t count = 0;
    std::int32_t histogram = 0;
    std::int32_t gamutSize = 2;
    std::int32_t windowCount = 0;
};
static_assert(sizeof(FrameParams) == 16);

struct ScopeParams {
    std::int32_t width = 1;
    std::int32_t count = 0;
    std::int32_t mode = 0;
    std::int32_t columns = 0;
    std::int32_t levels = 0;
    std::int32_t colored = 0;
    float chroma = 1.0f;
    std::int32_t pad = 0;
};
static_assert(sizeof(ScopeParams) == 32);

struct TraceParams {
    std::int32_t width = 1;
    std::int32_t rows = 0;
    std::int32_t channel = 0;
    std::int32_t plane = 0;
    std::int32_t textureWidth = 0;
    std::int32_t textureHeight = 0;
    std::int32_t pad0 = 0;
    std::int32_t pad1 = 0;
};
static_assert(sizeof(TraceParams) == 32);

struct alignas(16) ToneParams {
    std::int32_t mode = 0;
    float brightness = 1.0f;
    float norm = 1.0f;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t pad0 = 0;
    std::int32_t pad1 = 0;
    std::int32_t pad2 = 0;
    std::array<float, 4> color{};
};
static_assert(sizeof(ToneParams) == 48);

} // namespace preview::records
