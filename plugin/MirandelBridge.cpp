/*
 * Turns a grade's JSON text into what a render binds. lut picks between a compiled program and a
 * cube sampled on the CPU, while spatialMargin and encodeSpatial share a small cache of programs
 * compiled with their spatial marks. Both routes decode the text through decodeGrade, so a text it
 * refuses yields no program, no cube and no margin. The spatial cache is keyed by the exact text,
 * so two spellings of the same grade count as two entries.
 */
#include "plugin/MirandelBridge.hpp"

#include <cmath>
#include <deque>
#include <map>
#include <mutex>


#include "core/engine/GPUProgramTables.hpp"
#include "core/engine/SpatialPasses.hpp"
#include "core/engine/SpatialPassesPipelines.hpp"
#include "core/link/LinkFolder.hpp"
#include "core/link/LinkGradeFiles.hpp"
#include "core/model/Uuid.hpp"
#include "platform/threads/ParallelFor.hpp"

namespace MirandelBridge {
namespace {

// A program and the marks found while compiling it. They are kept together because the marks are
// only meaningful for that program.
struct SpatialEntry {
    GPUProgram::Bytes program;
    std::vector<GPUProgram::SpatialMark> marks;
};

// Compiled spatial programs by grade text; the lock is held across a compile, so concurrent
// callers of one new grade compile it once.
struct SpatialCache {
    std::mutex mutex;
    std::map<std::string, SpatialEntry, std::less<>> entries;
    // The keys of entries, oldest first. Both containers must hold the same keys, or eviction
    // would miss an entry.
    std::deque<std::string> order;
};

SpatialCache& spatialCache()
{
    static SpatialCache shared;
    return shared;
}

// Returns a copy, so the caller can go on using it after the lock is released and the entry has
// been evicted. Texts that do not decode or compile are not cached and are tried again on each
// call.
std::optional<SpatialEntry> spatial(std::string_view grade)
{
    SpatialCache& cache = spatialCache();
    const std::lock_guard lock(cache.mutex);
    if (const auto hit = cache.entries.find(grade); hit != cache.entries.end())
        return hit->second;
    const auto decoded = decodeGrade(grade);
    if (!decoded)
        return std::nullopt;
    const ColorEngine::Prepared prepared(*decoded);
    auto compiled = GPUProgram::compileWithMarks(prepared);
    if (!compiled)
        return std::nullopt;
    SpatialEntry entry{std::move(compiled->program), std::move(compiled->marks)};
    cache.entries.emplace(std::string(grade), entry);
    cache.order.emplace_back(grade);
    // Eviction goes by age of insertion, as a hit does not move its key. With a limit of 8, the
    // ninth grade pushes out the first one compiled, even if that one was used a moment ago.
    while (cache.order.size() > kSpatialCacheLimit) {
        cache.entries.erase(cache.order.front());
        cache.order.pop_front();
    }
    return entry;
}

float finiteOrZero(double value) { return std::isfinite(value) ? float(value) : 0.0f; }

// The cube sampled on the CPU, one blue slice per task, each with its own prepared engine.
std::vector<float> sampledCube(const Grade& grade)
{
    // Filling with 1 sets every alpha in advance; the loop below writes only the three colour
    // floats.
    std::vector<float> samples(kCubeFloats, 1.0f);
    constexpr int n = lutSize;
    // Each task writes only the entries of its own blue slice, so the tasks share the vector
    // without a lock.
    platform::threads::parallelFor(0, n, [&](int b) {
        const ColorEngine::Prepared prepared(grade);
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r) {
                // 65 points have 64 steps between them, so index 0 gives 0.0, 32 gives 0.5 and 64
                // gives exactly 1.0.
                const RGB out = prepared.outputRGB(RGB(r / 64.0, g / 64.0, b / 64.0));
                // Red runs fastest, then green, then blue: (r, g, b) = (1, 2, 3) lands at 4 * (1 +
                // 130 + 12675) = float 51224.
                float* entry = samples.data() + 4 * (size_t(r) + size_t(n) * g + size_t(n) * n * b);
                entry[0] = finiteOrZero(out.x);
                entry[1] = finiteOrZero(out.y);
                entry[2] = finiteOrZero(out.z);
            }
    });
    return samples;
}

} // namespace

std::optional<Grade> decodeGrade(std::string_view text)
{
    // The link's decoder also runs the project reader's checks, four wheels among them.
    auto grade = FinalCutLink::decodeGrade(text);
    if (!grade || grade->wheels.size() != 4)
        return std::nullopt;
    return grade;
}

std::optional<GPUProgram::Compiled> program(const ColorEngine::Prepared& prepared)
{
    return GPUProgram::compile(prepared);
}

// Mode 4 is preferred; the cube is sampled only when the grade gives no program. Only the fields
// of the chosen mode are filled, and tableData is left empty here.
std::optional<LUTDescription> lut(std::string_view text)
{
    const auto grade = decodeGrade(text);
    if (!grade)
        return std::nullopt;
    LUTDescription description;
    if (auto compiled = program(ColorEngine::Prepared(*grade))) {
        description.mode = 4;
        description.program = std::move(compiled->program);
        description.tables = std::move(compiled->slots);
        return description;
    }
    description.mode = 2;
    description.samples = sampledCube(*grade);
    return description;
}

int spatialMargin(std::string_view grade, int width)
{
    const auto entry = spatial(grade);
    // A text that cannot be used counts the same as a grade without spatial passes: the tile does
    // not grow.
    if (!entry || entry->marks.empty())
        return 0;
    return SpatialPasses::margin(entry->marks, width);
}

size_t spatialCacheSize()
{
    const std::lock_guard lock(spatialCache().mutex);
    return spatialCache().entries.size();
}

std::optional<SpatialResult> encodeSpatial(const std::shared_ptr<platform::gpu::Device>& device,
                                           platform::gpu::CommandBuffer& commandBuffer,
                                           const std::shared_ptr<platform::gpu::Texture>& input, std::string_view grade,
                                           const std::shared_ptr<platform::gpu::Buffer>& tables,
                                           const std::shared_ptr<platform::gpu::Texture>& gamut, int imageWidth,
                                           std::span<const double, 6> place)
{
    // Program and marks come from one cache entry, so the buffer made below and the marks passed
    // to encode belong together.
    const auto entry = spatial(grade);
    if (!entry || entry->marks.empty() || !device || !input)
        return std::nullopt;
    const auto pipelines = SpatialPasses::pipelines(device);
    if (!pipelines)
        return std::nullopt;
    const auto programBuffer = device->makeBuffer(entry->program.data(), entry->program.size());
    if (!programBuffer)
        return std::nullopt;
    const SpatialPasses::Place placement{float(place[0]), float(place[1]), float(place[2]),
                                         float(place[3]), float(place[4]), float(place[5])};
    const auto encoded = SpatialPasses::encode(commandBuffer, *pipelines, input, programBuffer, entry->marks, tables,
                                               gamut, imageWidth, platform::gpu::PixelFormat::rgba16Float, placement);
    // The check must come before the cast below, where a negative resume would turn into a huge
    // unsigned word index.
    if (!encoded || encoded->resume < 0)
        return std::nullopt;
    return SpatialResult{encoded->texture, unsigned(encoded->resume)};
}

std::shared_ptr<platform::gpu::Texture> gamutLUTTexture(platform::gpu::Device& device)
{
    return GPUProgram::gamutLUTTexture(device);
}

bool isValidInstance(std::string_view text) { return FinalCutLink::isValid(text); }

std::string makeInstance() { return Uuid::random().string(); }

} // namespace MirandelBridge
