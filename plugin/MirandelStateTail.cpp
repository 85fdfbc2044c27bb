/*
 * Packs the extras of one frame behind a state's fixed bytes as a binary property list, and
 * unpacks them again. The tail has no length or marker of its own: reading takes whatever follows
 * kStateBytes, so appending expects a state of exactly that size. Nodes and the buffers libplist
 * allocates sit in unique_ptrs, so the early returns free them too.
 */
#include "plugin/MirandelStateTail.hpp"

#include <cstdlib>
#include <memory>

#include <plist/plist.h>

namespace MirandelCatalog {

namespace {

struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using Plist = std::unique_ptr<std::remove_pointer_t<plist_t>, PlistDeleter>;

std::optional<std::string> stringItem(plist_t dict, const char* key)
{
    // The node is borrowed from the dictionary and must not be freed here; the string read from it
    // below is a separate allocation that must be.
    plist_t node = plist_dict_get_item(dict, key);
    if (!node || plist_get_node_type(node) != PLIST_STRING)
        return std::nullopt;
    char* raw = nullptr;
    plist_get_string_val(node, &raw);
    const std::unique_ptr<char, decltype(&std::free)> text(raw, &std::free);
    return std::string(text ? text.get() : "");
}

} // namespace

MirandelState MirandelAppendTail(std::span<const std::byte> state, const MirandelStateExtras& extras)
{
    const Plist dict(plist_new_dict());
    // The dictionary takes ownership of each new node, so freeing the dictionary frees them all.
    plist_dict_set_item(dict.get(), "grade", plist_new_string(extras.grade.c_str()));
    plist_dict_set_item(dict.get(), "instance", plist_new_string(extras.instance.c_str()));
    plist_dict_set_item(dict.get(), "time", plist_new_real(extras.time));
    char* raw = nullptr;
    uint32_t length = 0;
    plist_to_bin(dict.get(), &raw, &length);
    const std::unique_ptr<char, decltype(&std::free)> bytes(raw, &std::free);

    MirandelState result(state.begin(), state.end());
    const auto* tail = reinterpret_cast<const std::byte*>(bytes.get());
    // When the conversion yields no buffer, the result is the bare state, which StateExtras reads
    // as having no tail.
    if (tail)
        result.insert(result.end(), tail, tail + length);
    return result;
}

std::optional<MirandelStateExtras> StateExtras(std::span<const std::byte> state)
{
    if (state.size() <= kStateBytes)
        return std::nullopt;
    const std::span<const std::byte> tail = state.subspan(kStateBytes);
    plist_t parsed = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(tail.data()), uint32_t(tail.size()), &parsed);
    // A failed parse leaves the pointer null, and the check below turns that into nothing.
    const Plist root(parsed);
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT)
        return std::nullopt;
    MirandelStateExtras extras;
    extras.grade = stringItem(root.get(), "grade").value_or("");
    extras.instance = stringItem(root.get(), "instance").value_or("");
    // Only a real node replaces the NaN default; an integer time is ignored.
    if (plist_t time = plist_dict_get_item(root.get(), "time"); time && plist_get_node_type(time) == PLIST_REAL)
        plist_get_real_val(time, &extras.time);
    return extras;
}

} // namespace MirandelCatalog
