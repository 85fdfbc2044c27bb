#pragma once
// The plug-in's one door into the shared core: grades as JSON text turned into what the renderer
// binds, the spatial passes, the gamut texture, link ids, and the plug-in's side of the link
// traffic with the application. No instances; every function may be called from any thread.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine/GPUProgram.hpp"
#include "core/engine/Prepared.hpp"
#include "core/model/Grade.hpp"
#include "platform/gpu/Gpu.hpp"

namespace MirandelBridge {

// The edge of the sampled cube.
inline constexpr int lutSize = 65;
inline constexpr size_t kCubeFloats = size_t(lutSize) * lutSize * lutSize * 4; // 1,098,500
inline constexpr size_t kSpatialCacheLimit = 8;
inline constexpr size_t kTimelineCacheLimit = 8;

// What a grade renders with: its op-list program and curve-table slots (mode 4), or its cube
// sampled on the CPU (mode 2): entry (r, g, b) at float 4 (r + 65 g + 65^2 b), alpha 1.
struct LUTDescription {
    int64_t mode = 0;
    GPUProgram::Bytes program;
    std::vector<int> tables;
    std::vector<float> samples;
    // The concatenated curve tables, added by the state's cache for mode 4.
    std::vector<std::byte> tableData;
};

// A grade of exactly four wheels from JSON text that passes the project reader's checks.
std::optional<Grade> decodeGrade(std::string_view text);

// Nothing when the text is no acceptable grade.
std::optional<LUTDescription> lut(std::string_view grade);
// The prepared grade's program, nothing without steps.
std::optional<GPUProgram::Compiled> program(const ColorEngine::Prepared& prepared);

// Pixels a tile must grow on each side for the grade's spatial passes; 0 without any.
int spatialMargin(std::string_view grade, int width);
// Grades whose spatial compilation is kept.
size_t spatialCacheSize();

struct SpatialResult {
    std::shared_ptr<platform::gpu::Texture> texture;
    unsigned resume = 0; // op-list word where the draw continues
};
// Encodes the grade's op list up to its last spatial pass. `place` is the tile placement (x
// origin, y origin, x step, y step, width, height). Nothing without spatial passes or on failure.
std::optional<SpatialResult> encodeSpatial(const std::shared_ptr<platform::gpu::Device>& device,
                                           platform::gpu::CommandBuffer& commandBuffer,
                                           const std::shared_ptr<platform::gpu::Texture>& input, std::string_view grade,
                                           const std::shared_ptr<platform::gpu::Buffer>& tables,
                                           const std::shared_ptr<platform::gpu::Texture>& gamut, int imageWidth,
                                           std::span<const double, 6> place);

std::shared_ptr<platform::gpu::Texture> gamutLUTTexture(platform::gpu::Device& device);

bool isValidInstance(std::string_view text);
// A random UUID in upper-case text.
std::string makeInstance();

// --- link traffic ---

// FinalCutLink::appIsRunning, asked at most once a second.
bool appIsRunning();
// "com.quorinpro.finalcut.grade".
const char* gradeNotification();

// The instance's grade.json / timeline.json text, or nothing (invalid id, no file, unreadable, not
// UTF-8). A text whose grades fail the project reader's checks is refused too, with one log line
// per instance and text.
std::optional<std::string> gradeFromApp(std::string_view instance);
std::optional<std::string> timelineFromApp(std::string_view instance);

// Writes the text as the instance's file, or removes the file when the text is empty. Failures
// are logged.
void sendGrade(std::string_view text, std::string_view instance);
void sendTimeline(std::string_view text, std::string_view instance);

// The later modification time of the instance's grade.json and timeline.json.
std::optional<std::filesystem::file_time_type> linkModified(std::string_view instance);

// The JSON text of the grade of the timeline's clip at the time (or at time - sequenceStart), when
// that clip has flows.
std::optional<std::string> timelineGrade(std::string_view timeline, double seconds, double sequenceStart);
size_t timelineCacheSize();

// Queues an RGBA half-float frame (rows from the bottom) to be written flipped as the instance's
// frame file on the frame queue, then posts the frame notification. A frame of an instance whose
// previous frame is still in flight is dropped. NaN or infinite time: no time in the file.
void sendFrame(std::span<const std::byte> data, int64_t width, int64_t height, std::string_view instance, double time);
// Blocks until the frame queue is empty (tests and shutdown).
void waitForFrames();

} // namespace MirandelBridge
