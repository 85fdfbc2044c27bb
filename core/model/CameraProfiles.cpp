/*
 * Loads named curves and matrices from a property list and hands them out by name. read fetches
 * the bytes and decode copies their numbers into plain maps, so no libplist node outlives the
 * parse. sharedLoad does this once for the bundled resource and keeps either the profiles or the
 * error text, which the shared lookups throw again on each call. Entry lengths are checked at
 * lookup, not at load, so one short entry does not block the others.
 */
#include "core/model/CameraProfiles.hpp"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

#include <plist/plist.h>

#include "core/model/BinaryPlistText.hpp"
#include "platform/paths/Files.hpp"
#include "platform/paths/Paths.hpp"

namespace {

// Far above the real resource (about 1 MB); refuses to allocate for a runaway file.
constexpr size_t kMaximumFileBytes = 64u * 1024u * 1024u;

constexpr const char* kLoadErrorPrefix = "The camera profiles resource could not be read: ";

// Freeing a node frees its whole tree, so only the root may be owned this way; child nodes are
// borrowed from it.
struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<std::remove_pointer_t<plist_t>, PlistDeleter>;

// libplist hands out keys and iterators allocated with malloc.
struct FreeDeleter {
    void operator()(void* memory) const { std::free(memory); }
};

std::string inQuotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

double numberValue(plist_t node, const std::string& where)
{
    double value = 0.0;
    switch (plist_get_node_type(node)) {
    case PLIST_REAL: plist_get_real_val(node, &value); break;
    // The cast matters for negatives: a value with all 64 bits set reads as -1, not as about
    // 1.8e19.
    case PLIST_UINT: {
        uint64_t raw = 0;
        plist_get_uint_val(node, &raw);
        value = double(static_cast<int64_t>(raw)); // negative integers are stored two's complement
        break;
    }
    default: throw CameraProfilesError(where + " holds an element that is not a number");
    }
    if (!std::isfinite(value))
        throw CameraProfilesError(where + " holds a number that is not finite");
    return value;
}

// A single bad element fails the whole load. Skipping it would shift the later samples or matrix
// numbers out of place.
std::vector<double> numberArray(plist_t node, const std::string& where)
{
    if (plist_get_node_type(node) != PLIST_ARRAY)
        throw CameraProfilesError(where + " is not an array");
    std::vector<double> numbers;
    numbers.reserve(plist_array_get_size(node));
    // libplist keeps arrays as linked lists: indexing each item would make the walk quadratic.
    plist_array_iter rawIter = nullptr;
    plist_array_new_iter(node, &rawIter);
    // Owned at once, because numberValue may throw in the middle of the walk.
    const std::unique_ptr<void, FreeDeleter> iter(rawIter);
    for (;;) {
        plist_t item = nullptr;
        plist_array_next_item(node, iter.get(), &item);
        // A null item marks the end of the array.
        if (!item)
            break;
        numbers.push_back(numberValue(item, where));
    }
    return numbers;
}

CameraProfiles::Entries entries(plist_t root, const char* dictKey)
{
    plist_t dict = plist_dict_get_item(root, dictKey);
    if (!dict)
        throw CameraProfilesError(std::string("the key ") + inQuotes(dictKey) + " is missing");
    if (plist_get_node_type(dict) != PLIST_DICT)
        throw CameraProfilesError(std::string("the value of ") + inQuotes(dictKey) + " is not a dictionary");

    CameraProfiles::Entries result;
    plist_dict_iter rawIter = nullptr;
    plist_dict_new_iter(dict, &rawIter);
    const std::unique_ptr<void, FreeDeleter> iter(rawIter);
    for (;;) {
        char* rawName = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(dict, iter.get(), &rawName, &value);
        // Each name is a fresh allocation that belongs to the caller, so it is taken over before
        // the end test and before numberArray can throw.
        const std::unique_ptr<char, FreeDeleter> name(rawName);
        if (!value)
            break;
        const std::string key = name ? name.get() : "";
        // Should a name occur twice, the later array wins. An empty array is accepted here and
        // refused by checkedEntry when asked for.
        result.insert_or_assign(key, numberArray(value, std::string(dictKey) + " entry " + inQuotes(key)));
    }
    return result;
}

// The result refers into the given map, so it lives only as long as that entry does. A missing
// name and a short entry get different messages.
const std::vector<double>& checkedEntry(const CameraProfiles::Entries& entries, std::string_view name, size_t minimum,
                                        const char* kind, const char* unit)
{
    const auto it = entries.find(name);
    if (it == entries.end())
        throw CameraProfilesError("The camera profiles have no " + std::string(kind) + " " + inQuotes(name) + ".");
    if (it->second.size() < minimum)
        throw CameraProfilesError("The camera profiles' " + std::string(kind) + " " + inQuotes(name) +
                                  " has fewer than " + std::to_string(minimum) + " " + unit + ".");
    return it->second;
}

struct SharedLoad {
    std::optional<CameraProfiles> profiles;
    std::string error;
};

// Initialising the static is thread-safe: the first caller loads while others wait. The exception
// is caught inside because one that escaped would leave the static uninitialised and repeat the
// load on the next call.
const SharedLoad& sharedLoad()
{
    static const SharedLoad load = [] {
        SharedLoad result;
        try {
            result.profiles = CameraProfiles::read(platform::paths::resource(camera_profiles::kResourceName));
        } catch (const std::exception& error) { // CameraProfilesError, or memory running out
            result.error = kLoadErrorPrefix + std::string(error.what());
        }
        return result;
    }();
    return load;
}

const CameraProfiles& requireShared()
{
    const SharedLoad& load = sharedLoad();
    if (!load.profiles)
        throw CameraProfilesError(load.error);
    return *load.profiles;
}

} // namespace

CameraProfiles CameraProfiles::decode(std::string_view bytes)
{
    // Checked here as well as in read, since decode also takes bytes directly; the limit keeps the
    // size within the 32 bits that the parse call accepts.
    if (bytes.empty() || bytes.size() > kMaximumFileBytes)
        throw CameraProfilesError(bytes.empty() ? "the file is empty" : "the file is too large");
    if (binary_plist::holdsNulText(bytes))
        throw CameraProfilesError("the property list holds a text with a NUL character");
    plist_t parsed = nullptr;
    plist_from_memory(bytes.data(), uint32_t(bytes.size()), &parsed);
    // The pointer stays null when parsing fails, so testing the root replaces a check of the
    // call's result.
    const PlistPtr root(parsed);
    if (!root)
        throw CameraProfilesError("the file is not a property list");
    if (plist_get_node_type(root.get()) != PLIST_DICT)
        throw CameraProfilesError("the root of the property list is not a dictionary");

    CameraProfiles profiles;
    profiles.curves = entries(root.get(), "curves");
    profiles.matrices = entries(root.get(), "matrices");
    return profiles;
}

CameraProfiles CameraProfiles::read(const std::filesystem::path& file)
{
    const std::string where = file.string() + ": ";
    std::error_code error;
    std::string bytes;
    if (!platform::files::readWhole(file, bytes, error, kMaximumFileBytes))
        throw CameraProfilesError(where +
                                  (error == std::errc::file_too_large ? "the file is too large" : error.message()));
    // decode does not know the path, so its message is rethrown with the file in front. Other
    // exceptions, such as running out of memory, pass through unchanged.
    try {
        return decode(bytes);
    } catch (const CameraProfilesError& failure) {
        throw CameraProfilesError(where + failure.what());
    }
}

const std::optional<CameraProfiles>& CameraProfiles::shared() { return sharedLoad().profiles; }

const std::string& CameraProfiles::loadError() { return sharedLoad().error; }

const std::vector<double>& CameraProfiles::curve(std::string_view name) const
{
    return checkedEntry(curves, name, camera_profiles::kMinimumCurveSamples, "curve", "samples");
}

std::vector<double> CameraProfiles::matrix(std::string_view name) const
{
    const std::vector<double>& numbers =
        checkedEntry(matrices, name, camera_profiles::kMatrixNumbers, "matrix", "numbers");
    // checkedEntry has proved there are at least nine numbers, so the end iterator is in range.
    // Any further ones are dropped: an entry of twelve yields its first nine.
    return {numbers.begin(), numbers.begin() + camera_profiles::kMatrixNumbers};
}

namespace camera_profiles {

// The reference stays usable after the call because the shared profiles are never replaced; the
// matrix below is returned as a copy.
const std::vector<double>& sharedCurve(std::string_view name) { return requireShared().curve(name); }

std::vector<double> sharedMatrix(std::string_view name) { return requireShared().matrix(name); }

} // namespace camera_profiles
