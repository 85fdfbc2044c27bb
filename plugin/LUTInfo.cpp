/*
 * Turns a grade text into an immutable, shared description and keeps a few of them for later
 * frames. A miss is compiled through the bridge, checked according to its mode and then stored.
 * One mutex guards both the map and the insertion queue, which must hold the same keys for
 * eviction to work.
 */
#include "plugin/LUTInfo.hpp"

#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "plugin/MirandelCurves.hpp"

namespace {

using Description = std::shared_ptr<const MirandelBridge::LUTDescription>;

struct Cache {
    std::mutex mutex;
    std::map<std::string, Description, std::less<>> entries;
    std::deque<std::string> order; // insertion order; a hit does not move its key
};

Cache& cache()
{
    static Cache shared;
    return shared;
}

Description describe(std::string_view grade)
{
    auto source = MirandelBridge::lut(grade);
    if (!source)
        return nullptr;
    // This mode is usable only if its curve tables can be built and its program has at least four
    // values.
    if (source->mode == 4) {
        auto tables = MirandelCatalog::MirandelCurveTables(source->tables);
        if (!tables || source->program.size() < 4)
            return nullptr;
        source->tableData = std::move(*tables);
        return std::make_shared<const MirandelBridge::LUTDescription>(std::move(*source));
    }
    if (source->mode == 2 && source->samples.size() == MirandelBridge::kCubeFloats)
        return std::make_shared<const MirandelBridge::LUTDescription>(std::move(*source));
    return nullptr;
}

} // namespace

namespace LUTInfoCache {
size_t size()
{
    const std::lock_guard lock(cache().mutex);
    return cache().entries.size();
}
} // namespace LUTInfoCache

Description LUTInfo(std::string_view grade)
{
    if (grade.empty())
        return nullptr;
    Cache& shared = cache();
    {
        const std::lock_guard lock(shared.mutex);
        if (const auto hit = shared.entries.find(grade); hit != shared.entries.end())
            return hit->second;
    }
    // Computed outside the lock: two threads may both compute one grade, and both store it.
    Description description = describe(grade);
    if (!description)
        return nullptr;
    const std::lock_guard lock(shared.mutex);
    // Only a new key is queued, so a grade stored by two threads appears once in the order.
    if (shared.entries.insert_or_assign(std::string(grade), description).second)
        shared.order.emplace_back(grade);
    // A ninth grade evicts the one inserted first; renders still holding that description keep it
    // alive.
    while (shared.order.size() > LUTInfoCache::kLimit) {
        shared.entries.erase(shared.order.front());
        shared.order.pop_front();
    }
    return description;
}
