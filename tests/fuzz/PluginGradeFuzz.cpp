// Grade text as the plug-in takes it (from its state's tail, the link folder or a timeline file):
// the grade's checks, its sampled cube, its render description and margin, and the grade of a
// timeline's clip at a time.

#include "plugin/LUTInfo.hpp"
#include "plugin/MirandelBridge.hpp"
#include "tests/fuzz/FuzzInput.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text = fuzzing::text(data, size);
    if (MirandelBridge::decodeGrade(text)) {
        (void)MirandelBridge::lut(text);
        (void)LUTInfo(text);
        (void)MirandelBridge::spatialMargin(text, 1920);
    }
    (void)MirandelBridge::timelineGrade(text, 2.5, 1.0);
    return 0;
}
