/*
 * Supplies the sharpening sliders and their division into titled groups, each built on the first
 * call and shared by reference afterwards. Groups refer to sliders by index, so adding, removing
 * or moving a slider means adjusting the bounds in sharpenGroups too.
 */
#include "app/inspector/SharpenRows.hpp"

namespace inspector {

const std::array<SliderSpec<SharpenSettings>, 9>& sharpenSpecs()
{
    using S = SharpenSettings;
    // The coring rows span only 0 to 0.1, so they carry 0.001 and 3 where the others carry 0.01
    // and 2.
    static const std::array<SliderSpec<S>, 9> specs{{
        {"Amount",
         member<S, &S::amount>(),
         {0, 3},
         0.01,
         2,
         "How much detail is added back; 0 leaves the picture as it is"},
        {"Detail Size",
         member<S, &S::size>(),
         {0.25, 4},
         0.01,
         2,
         "Size of the finest detail, in pixels of a 1920-wide picture (medium ×2, large ×4)"},
        {"Fine Details", member<S, &S::fine>(), {0, 2}, 0.01, 2, "Weight of the finest detail (texture, hair, pores)"},
        {"Medium Details", member<S, &S::medium>(), {0, 2}, 0.01, 2, "Weight of medium detail (edges, contours)"},
        {"Large Details",
         member<S, &S::large>(),
         {0, 2},
         0.01,
         2,
         "Weight of large detail (shapes; adds local contrast and halos)"},
        {"Sharpen Chroma",
         member<S, &S::chroma>(),
         {0, 1},
         0.01,
         2,
         "1 sharpens R, G and B; 0 only the brightness (no coloured fringes)"},
        {"Coring Level",
         member<S, &S::coringLevel>(),
         {0, 0.1},
         0.001,
         3,
         "Detail weaker than this is not sharpened (keeps noise from growing)"},
        {"Coring Softness",
         member<S, &S::coringSoftness>(),
         {0, 0.1},
         0.001,
         3,
         "How gradually sharpening starts above the coring level"},
        {"Blend", member<S, &S::blend>(), {0, 1}, 0.01, 2, "Mix with the picture before Sharpen"},
    }};
    return specs;
}

const std::vector<GroupSpec>& sharpenGroups()
{
    // The end index is exclusive: Detail Levels, 1 to 5, covers Detail Size and the three weights.
    // Each group starts where the one before ends and the last stops at 9, the number of sliders,
    // so no slider is skipped or shown twice.
    static const std::vector<GroupSpec> groups{
        {std::nullopt, 0, 1}, {"Detail Levels", 1, 5}, {"Chroma", 5, 6}, {"Coring", 6, 8}, {"Global Blend", 8, 9}};
    return groups;
}

} // namespace inspector
