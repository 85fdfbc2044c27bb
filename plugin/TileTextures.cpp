/*
 * Keeps textures in static caches so that renders reuse them instead of building them again. The
 * gamut and placeholder caches hold one texture per device and create it under their lock; the
 * cube cache builds outside its lock and evicts in order of insertion. Callers get shared
 * pointers, so a texture dropped from a cache lives on while a render still holds it.
 */
#include "plugin/TileTextures.hpp"

#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "plugin/LUTInfo.hpp"

namespace TileTextures {
namespace {

using TexturePtr = std::shared_ptr<platform::gpu::Texture>;

struct PerDevice {
    std::mutex mutex;
    std::map<uint64_t, TexturePtr> textures;
};

struct Cubes {
    std::mutex mutex;
    std::map<std::string, TexturePtr, std::less<>> textures;
    // Holds the same keys as textures, oldest first; eviction relies on the two staying in step.
    std::deque<std::string> order;
};

PerDevice& gamutCache()
{
    static PerDevice shared;
    return shared;
}

PerDevice& placeholderCache()
{
    static PerDevice shared;
    return shared;
}

Cubes& cubeCache()
{
    static Cubes shared;
    return shared;
}

platform::gpu::TextureDescriptor cube(size_t edge)
{
    platform::gpu::TextureDescriptor descriptor;
    descriptor.type = platform::gpu::TextureDescriptor::Type::texture3D;
    descriptor.format = platform::gpu::PixelFormat::rgba32Float;
    descriptor.width = descriptor.height = descriptor.depth = edge;
    return descriptor;
}

std::string cubeKey(uint64_t registryID, std::string_view grade)
{
    // The id is all digits, so the first bar ends it and two devices cannot share a key.
    return std::to_string(registryID) + "|" + std::string(grade);
}

} // namespace

TexturePtr gamutLUT(uint64_t registryID, platform::gpu::Device& device)
{
    PerDevice& cache = gamutCache();
    // Held while the texture is made, so a second thread waits and then finds it.
    const std::lock_guard lock(cache.mutex);
    if (const auto hit = cache.textures.find(registryID); hit != cache.textures.end())
        return hit->second;
    TexturePtr texture = MirandelBridge::gamutLUTTexture(device);
    // A failure is not stored, so the next call tries again.
    if (texture)
        cache.textures.emplace(registryID, texture);
    return texture;
}

TexturePtr lutTexture(uint64_t registryID, platform::gpu::Device& device, std::string_view grade)
{
    const std::string key = cubeKey(registryID, grade);
    Cubes& cache = cubeCache();
    {
        // Released before the slow part, so other grades can be looked up while this cube is
        // built.
        const std::lock_guard lock(cache.mutex);
        if (const auto hit = cache.textures.find(key); hit != cache.textures.end())
            return hit->second;
    }
    const auto description = LUTInfo(grade);
    constexpr size_t n = MirandelBridge::lutSize;
    // The upload reads a full cube from samples, so a shorter array would be read past its end.
    if (!description || description->samples.size() != MirandelBridge::kCubeFloats)
        return nullptr;
    TexturePtr texture = device.makeTexture(cube(n));
    if (!texture || !texture->replace(description->samples.data(), n * 16))
        return nullptr;
    const std::lock_guard lock(cache.mutex);
    // Two threads may build the same cube. Just the first is stored, and queuing its key once
    // keeps order matched to the map.
    if (cache.textures.emplace(key, texture).second)
        cache.order.push_back(key);
    // A hit does not move a key, so the ninth new cube drops the first one added, even if it was
    // used recently.
    while (cache.order.size() > kLUTTextureLimit) {
        cache.textures.erase(cache.order.front());
        cache.order.pop_front();
    }
    return texture;
}

TexturePtr placeholderLUT(uint64_t registryID, platform::gpu::Device& device)
{
    PerDevice& cache = placeholderCache();
    const std::lock_guard lock(cache.mutex);
    // Creates an empty slot on first use; if making the texture fails, the slot stays null and is
    // retried next time.
    TexturePtr& texture = cache.textures[registryID];
    if (!texture)
        texture = device.makeTexture(cube(kPlaceholderEdge));
    return texture;
}

size_t lutTextureCount()
{
    const std::lock_guard lock(cubeCache().mutex);
    return cubeCache().textures.size();
}

} // namespace TileTextures
