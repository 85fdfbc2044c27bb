/*
 * Times the loading of the camera profiles as a whole and in stages that build on each other:
 * bytes from disk, bytes to a property-list tree, and the tree plus a walk over its numbers. The
 * two parse benchmarks read the file once before their timed loop, so disk time stays out of their
 * figures. The walk is timed only together with a parse, so its own cost is the difference between
 * those two results.
 */
#include "bench/transfers/CameraProfilesBenchmark.hpp"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>
#include <plist/plist.h>

#include "core/model/CameraProfiles.hpp"
#include "platform/paths/Paths.hpp"

namespace {

struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<std::remove_pointer_t<plist_t>, PlistDeleter>;

std::filesystem::path resourceFile() { return platform::paths::resource(camera_profiles::kResourceName); }

// A file that cannot be opened yields no bytes, so the one check for emptiness covers a missing
// file and an empty one.
std::string fileBytes()
{
    std::ifstream in(resourceFile(), std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.empty())
        throw std::runtime_error("cannot read " + resourceFile().string() + " (set QUORIN_RESOURCES)");
    return bytes;
}

// The returned pointer owns the whole tree; root starts as null so that a parse that sets nothing
// gives an empty pointer.
PlistPtr parse(const std::string& bytes)
{
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), uint32_t(bytes.size()), &root);
    return PlistPtr(root);
}

// Sums every number of every array under the root's dictionaries, asking for items by index.
double indexedWalk(plist_t root)
{
    double sum = 0.0;
    for (const char* key : {"curves", "matrices"}) {
        plist_t dict = plist_dict_get_item(root, key);
        plist_dict_iter rawIter = nullptr;
        plist_dict_new_iter(dict, &rawIter);
        for (;;) {
            char* name = nullptr;
            plist_t array = nullptr;
            // The key comes back as a copy the caller must free, while the value still belongs to
            // the dictionary. A null value marks the end, where freeing the null name does
            // nothing.
            plist_dict_next_item(dict, rawIter, &name, &array);
            std::free(name);
            if (!array)
                break;
            const uint32_t count = plist_array_get_size(array);
            for (uint32_t i = 0; i < count; ++i) {
                double value = 0.0;
                plist_get_real_val(plist_array_get_item(array, i), &value);
                sum += value;
            }
        }
        std::free(rawIter);
    }
    return sum;
}

void wholeLoad(benchmark::State& state)
{
    const std::filesystem::path file = resourceFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(CameraProfiles::read(file));
}

void readBytes(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(fileBytes());
}

void plistParse(benchmark::State& state)
{
    const std::string bytes = fileBytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(parse(bytes));
}

void plistParseAndIndexedWalk(benchmark::State& state)
{
    const std::string bytes = fileBytes();
    for (auto _ : state) {
        // The tree is freed at the end of each iteration, so its release counts in the time.
        const PlistPtr root = parse(bytes);
        benchmark::DoNotOptimize(indexedWalk(root.get()));
    }
}

} // namespace

namespace bench {

void registerCameraProfiles()
{
    benchmark::RegisterBenchmark("cameraProfiles/load/ours", wholeLoad)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("cameraProfiles/readBytes", readBytes)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("cameraProfiles/plistParse", plistParse)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("cameraProfiles/plistParse+indexedWalk", plistParseAndIndexedWalk)
        ->Unit(benchmark::kMillisecond);
}

} // namespace bench
