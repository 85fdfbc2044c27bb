/*
 * Checks the optional tail that carries grade text, instance id and time behind the fixed-size
 * state. Appending leaves the head as it was and adds a property list; reading takes whatever
 * follows the first kStateBytes bytes. A tail that is absent or is not a dictionary gives no
 * extras, while a dictionary with unusable entries gives extras with defaults in their place.
 */
#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>
#include <plist/plist.h>

#include "plugin/MirandelStateTail.hpp"

using namespace MirandelCatalog;

namespace {

MirandelState bareState()
{
    const auto state = MirandelMakeState(MirandelDefaultSettings());
    EXPECT_TRUE(state);
    // The fallback has the right size, so a failed state is reported above without dereferencing
    // an empty optional.
    return state.value_or(MirandelState(kStateBytes));
}

// Takes over `root` and frees it, so callers must not use the node afterwards. It writes any node
// as a tail, including kinds the normal writer would not produce.
MirandelState withTail(const MirandelState& state, plist_t root)
{
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    MirandelState result = state;
    result.insert(result.end(), reinterpret_cast<std::byte*>(bytes), reinterpret_cast<std::byte*>(bytes) + length);
    std::free(bytes);
    plist_free(root);
    return result;
}

} // namespace

TEST(MirandelStateTail, RoundTrip)
{
    const MirandelState state = bareState();
    EXPECT_FALSE(StateExtras(state)) << "a bare state has no tail";
    // The cases cover an empty grade, an empty id, text outside ASCII and a time that is NaN.
    for (const MirandelStateExtras& extras :
         {MirandelStateExtras{"{\"flows\":[]}", "6F1C2A4E-0000-4000-8000-0000000000AA", 12.5},
          MirandelStateExtras{"", "6F1C2A4E-0000-4000-8000-0000000000AA", std::nan("")},
          MirandelStateExtras{"Grade ✓", "", -0.0}}) {
        const MirandelState full = MirandelAppendTail(state, extras);
        ASSERT_GT(full.size(), kStateBytes);
        EXPECT_TRUE(std::equal(state.begin(), state.end(), full.begin())) << "the head is unchanged";
        // The NaN case passes only because comparing extras counts two NaN times as equal, which
        // plain doubles would not.
        EXPECT_EQ(StateExtras(full), extras);
    }
}

TEST(MirandelStateTail, TailsThatAreNotADictionaryAreIgnored)
{
    const MirandelState state = bareState();
    plist_t list = plist_new_array();
    // The array takes ownership of the string, so freeing the root frees both.
    plist_array_append_item(list, plist_new_string("grade"));
    EXPECT_FALSE(StateExtras(withTail(state, list)));

    MirandelState garbage = state;
    garbage.push_back(std::byte{'x'});
    EXPECT_FALSE(StateExtras(garbage));

    // A dictionary with odd entries keeps the defaults for them.
    plist_t dict = plist_new_dict();
    // A number where text is expected: the grade falls back to empty, but the valid id beside it
    // is still read.
    plist_dict_set_item(dict, "grade", plist_new_uint(4));
    plist_dict_set_item(dict, "instance", plist_new_string("id"));
    const auto extras = StateExtras(withTail(state, dict));
    ASSERT_TRUE(extras);
    EXPECT_EQ(extras->grade, "");
    EXPECT_EQ(extras->instance, "id");
    // No time was stored, and NaN marks that, since 0 would be a real time.
    EXPECT_TRUE(std::isnan(extras->time));
}
