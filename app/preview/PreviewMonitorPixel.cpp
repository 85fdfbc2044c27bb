/*
 * Runs the preview kernels' per-pixel function in C++ by compiling the kernel text itself inside a
 * namespace. Each call gathers pointers into the frame's tables and byte buffers, and converts the
 * two colours to the shim's vector type and the results back. No table is copied, so the frame
 * must stay unchanged during the call.
 */
#include "app/preview/PreviewMonitorPixel.hpp"

#include "platform/gpu/shim.hpp"

// One program text, in this order: the preview kernels call the interpreter.
// clang-format off
namespace clk::monitor_pixel {
#include "QuorinPro.cl"
#include "QuorinPreview.cl"
} // namespace clk::monitor_pixel
// clang-format on

#include "platform/gpu/shim_end.hpp"

namespace preview {
namespace {

namespace k = clk::monitor_pixel;

// Views the bytes in place; the pointer holds only until the buffer is resized or freed.
const float* floatsOf(const GPUProgram::Bytes& bytes) { return reinterpret_cast<const float*>(bytes.data()); }

clk::float4 toFloat4(const std::array<float, 4>& c) { return clk::make_float4(c[0], c[1], c[2], c[3]); }

std::array<float, 4> fromFloat4(const clk::float4& c) { return {c.x, c.y, c.z, c.w}; }

} // namespace

MonitoredPixel monitorPixel(const MonitorFrame& frame, const std::array<float, 4>& output,
                            const std::array<float, 4>& original, int column, int row)
{
    const GPUProgram::Monitors& m = frame.programs.monitors;
    k::PreviewMonitors s;
    s.tables = frame.tables.data();
    s.gamut = frame.gamut;
    s.gamutSize = frame.gamutSize;
    // Parameter 100 at zero gives a count of 0 whatever the buffer holds; otherwise the count is
    // one per float, so 12 bytes give 3.
    s.windowCount = m.params[100] != 0.0f ? int(m.windowShow.size() / sizeof(float)) : 0;
    s.toDisplay = floatsOf(frame.programs.display);
    s.m = m.params.data();
    s.midRest = floatsOf(m.midRest);
    s.midEncode = floatsOf(m.midEncode);
    s.skinLight = floatsOf(m.skinLight);
    s.falseLight = floatsOf(m.falseLight);
    s.keySource = floatsOf(m.keySource);
    s.windowShow = floatsOf(m.windowShow);
    const k::PreviewPixel p = k::preview_monitor(s, toFloat4(output), toFloat4(original), column, row, nullptr, 0);
    return {fromFloat4(p.graded), fromFloat4(p.display)};
}

} // namespace preview
