// The three monitoring aids: mid grey, false colour and skin false colour.

#include <cmath>

#include <gtest/gtest.h>

#include "core/model/FalseColorSettings.hpp"
#include "core/model/MidGraySettings.hpp"
#include "core/model/SkinFalseColorSettings.hpp"

namespace {

// Gives the name of the zone a reading falls in, or nullopt if it falls in none. Names keep the
// expectations independent of the order of the zones.
std::optional<std::string> zoneName(const FalseColorSettings& settings, double reading, bool clipped = false)
{
    const auto index = settings.zone(reading, clipped);
    if (!index)
        return std::nullopt;
    return settings.zones()[size_t(*index)].name;
}

// A zone of nullopt means that the reading must get no colour, which is an expected result and not
// a missing one.
struct Reading {
    double value;
    bool clipped;
    std::optional<std::string> zone;
};

void expectZones(const FalseColorSettings& settings, std::initializer_list<Reading> readings)
{
    for (const Reading& r : readings)
        EXPECT_EQ(zoneName(settings, r.value, r.clipped), r.zone) << r.value << (r.clipped ? " clipped" : "");
}

TEST(FalseColorSettings, SceneZones)
{
    const FalseColorSettings scene;
    // The edges matter here: -6.0 still belongs to Shadows and -6.01 is already Crushed. The
    // clipped flag outranks the reading, so 3.0 and -9.0 both give Clipped.
    expectZones(scene,
                {
                    {0.0, false, "18% Gray"},
                    {0.2, false, std::nullopt},
                    {0.5, false, std::nullopt},
                    {0.9, false, "Skin"},
                    {1.1, false, "Skin"},
                    {2.5, false, "Highlights"},
                    {40.0, false, "Highlights"},
                    {-3.0, false, std::nullopt},
                    {-6.0, false, "Shadows"},
                    {-6.01, false, "Crushed"},
                    {3.0, true, "Clipped"},
                    {-9.0, true, "Clipped"},
                });
    FalseColorSettings clipOff;
    // Bit 0 turns the Clipped zone off. A clipped reading is then judged by its value, so 3.0
    // falls back to Highlights.
    clipOff.zonesOff = 1;
    expectZones(clipOff, {{3.0, true, "Highlights"}, {0.0, true, "18% Gray"}});
    FalseColorSettings moved;
    moved.skin = 2.0;
    // The skin zone reaches 0.5 to each side of 2.0. The upper edge is excluded: 2.49 is Skin and
    // 2.5 is not. With highlights moved to 4.0, readings from 2.5 to 3.9 are left without a zone.
    moved.skinZone = 0.5;
    moved.highlights = 4.0;
    expectZones(moved,
                {{1.6, false, "Skin"}, {2.49, false, "Skin"}, {2.5, false, std::nullopt}, {3.9, false, std::nullopt}});
}

TEST(FalseColorSettings, FixedLevelSchemes)
{
    FalseColorSettings arri;
    arri.mode = FalseColorSettings::Mode::arri;
    // The clipped flag does not create a zone in this mode: 0.5 stays without one although the
    // flag is set.
    expectZones(arri,
                {{0.40, false, "18% Gray"},
                 {0.995, false, "White Clip"},
                 {0.98, false, "Near Clip"},
                 {0.54, false, "Skin (+1)"},
                 {0.03, false, "Near Black"},
                 {0.0, false, "Black Clip"},
                 {0.7, false, std::nullopt},
                 {0.5, true, std::nullopt}});
    // Bit 3 belongs to 18% Gray in this mode. Turning it off leaves 0.40 without a zone instead of
    // giving it to a neighbour.
    arri.zonesOff = 1 << 3;
    expectZones(arri, {{0.40, false, std::nullopt}});

    FalseColorSettings extended;
    extended.mode = FalseColorSettings::Mode::extended;
    EXPECT_EQ(extended.zones().size(), 10u);
    // Level 1.0 is already Clipped while 0.99 is Near Clip, and a level below zero still counts as
    // Black.
    expectZones(extended,
                {{0.99, false, "Near Clip"},
                 {1.0, false, "Clipped"},
                 {0.3, false, std::nullopt},
                 {0.5, false, std::nullopt},
                 {0.6, false, std::nullopt},
                 {0.45, false, "18% Gray"},
                 {0.2, false, "Shadow"},
                 {-1.0, false, "Black"}});
    // Bits beyond 63 cannot exist; bit 63 is an ordinary bit.
    extended.zonesOff = std::int64_t(-1);
    // The value -1 has all 64 bits set, so 0.45, which was 18% Gray just above, now finds nothing.
    expectZones(extended, {{0.45, false, std::nullopt}});
}

TEST(FalseColorSettings, ColoursAndLegend)
{
    EXPECT_EQ(FalseColorSettings::pink(), RGB(1.0, 0.55, 0.75));
    EXPECT_EQ(FalseColorSettings::blue(), RGB(0.0, 0.3, 1.0));
    EXPECT_EQ(FalseColorSettings().zones()[5].color, FalseColorSettings::purple());
    FalseColorSettings s;
    EXPECT_TRUE(s.legend());
    s.setLegend(false);
    EXPECT_EQ(s.showLegend, false);
}

TEST(SkinFalseColorSettings, Bands)
{
    using S = SkinFalseColorSettings;
    const S defaults;
    // The default bands are easiest to read in stops from 0.36. One stop down, 0.18, is under; two
    // stops down, 0.09, is far under; four stops down, 0.0225, is outside the bands. One stop up,
    // 0.72, is over, and two stops up, 1.44, is outside again. The clipped flag wins even for a
    // luminance right on the target.
    struct Case {
        double luminance;
        bool clipped;
        int band;
    } const cases[] = {
        {0.36, false, S::targetBand}, {0.36 * std::exp2(0.32), false, S::targetBand},
        {0.18, false, S::under},      {0.09, false, S::farUnderBand},
        {1.44, false, S::noBand},     {0.72, false, S::over},
        {0.0, false, S::noBand},      {0.36, true, S::clippedBand},
        {0.0225, false, S::noBand},
    };
    for (const Case& c : cases)
        EXPECT_EQ(defaults.zoneFor(c.luminance, c.clipped), c.band) << c.luminance;

    // A luminance of 0 counts as 0.000001: far below every band unless the target is far down.
    S deep;
    // The target is given in stops relative to 0.18, so this is about -17.46. Zero and negative
    // luminances, which have no finite logarithm, both land on it.
    deep.target = std::log2(0.000001 / 0.18);
    EXPECT_EQ(deep.zoneFor(0.0, false), S::targetBand);
    EXPECT_EQ(deep.zoneFor(-5.0, false), S::targetBand);

    S hidden;
    // A hidden band gives noBand rather than passing the reading to a neighbouring band. The over
    // band stays visible and still answers for 0.72.
    hidden.showTarget = hidden.showUnder = hidden.showClipped = false;
    hidden.setFarUnder(false);
    EXPECT_EQ(hidden.zoneFor(0.36, false), S::noBand);
    EXPECT_EQ(hidden.zoneFor(0.18, false), S::noBand);
    EXPECT_EQ(hidden.zoneFor(0.09, false), S::noBand);
    EXPECT_EQ(hidden.zoneFor(0.36, true), S::noBand);
    EXPECT_EQ(hidden.zoneFor(0.72, false), S::over);
}

TEST(SkinFalseColorSettings, SkinTest)
{
    // Both accepted colours have red above green above blue, but that order is not enough: 0.8,
    // 0.76, 0.75 is too close to grey and 0.8, 0.2, 0.02 is too strongly coloured. Equal channels
    // and swapped channels are refused as well.
    struct Case {
        RGB rgb;
        bool skin;
    } const cases[] = {
        {{0.8, 0.5, 0.4}, true},    {{0.8, 0.8, 0.4}, false},  {{0.5, 0.5, 0.5}, false},
        {{0.0, 0.0, 0.0}, false},   {{0.8, 0.4, 0.5}, false},  {{0.4, 0.8, 0.5}, false},
        {{0.8, 0.76, 0.75}, false}, {{0.8, 0.2, 0.02}, false}, {{1.0, 0.5, 0.2}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SkinFalseColorSettings::isSkin(c.rgb), c.skin) << c.rgb.x << " " << c.rgb.y << " " << c.rgb.z;
    EXPECT_EQ(SkinFalseColorSettings::presets[2].first, std::string("Dark"));
}

TEST(MonitoringAids, JsonRoundTripsAndOptionalFlags)
{
    SkinFalseColorSettings skin;
    json::Value encoded = json::encode(skin);
    // Flags and transfers that were not set are left out of the JSON, and decoding without them
    // must give equal settings.
    EXPECT_FALSE(encoded.contains("showFarUnder"));
    EXPECT_FALSE(encoded.contains("transfer"));
    EXPECT_EQ(json::decode<SkinFalseColorSettings>(encoded), skin);
    skin.setFarUnder(true);
    skin.transfer = Transfer::slog3;
    encoded = json::encode(skin);
    EXPECT_EQ(encoded.at("showFarUnder"), true);
    // A transfer is stored under its display name, so changing such a name would make stored
    // documents unreadable. Modes and ramps are stored as numbers instead.
    EXPECT_EQ(encoded.at("transfer"), "Sony S-Log3");
    EXPECT_EQ(json::decode<SkinFalseColorSettings>(encoded), skin);

    FalseColorSettings falseColor;
    falseColor.mode = FalseColorSettings::Mode::extended;
    // The value 5 sets bits 0 and 2, so the round trip carries more than a single switched-off
    // zone.
    falseColor.zonesOff = 5;
    encoded = json::encode(falseColor);
    EXPECT_EQ(encoded.at("mode"), 2);
    // Goes through text as well, because parsing chooses the number types anew: a non-negative
    // integer comes back as unsigned.
    EXPECT_EQ(json::decode<FalseColorSettings>(json::parse(json::compact(encoded))), falseColor);

    MidGraySettings grey;
    grey.ramp = MidGraySettings::Ramp::stops;
    encoded = json::encode(grey);
    EXPECT_EQ(encoded.at("ramp"), 2);
    EXPECT_EQ(json::decode<MidGraySettings>(encoded), grey);
    encoded["transfer"] = "Rec.709 / Gamma 2.4";
    EXPECT_EQ(json::decode<MidGraySettings>(encoded).transfer, Transfer::gamma24);
}

TEST(MonitoringAids, JsonRefusals)
{
    json::Value grey = json::encode(MidGraySettings());
    // The ramp stored as 2 is accepted above; 3 is a proper number but names no ramp.
    grey["ramp"] = 3;
    EXPECT_THROW(json::decode<MidGraySettings>(grey), json::DecodingError);
    // A string is refused even though its digit would be a valid ramp.
    grey["ramp"] = "1";
    EXPECT_THROW(json::decode<MidGraySettings>(grey), json::DecodingError);

    json::Value falseColor = json::encode(FalseColorSettings());
    falseColor["mode"] = -1;
    EXPECT_THROW(json::decode<FalseColorSettings>(falseColor), json::DecodingError);
    // Encodes afresh, so that the missing key is the only fault and the earlier mode of -1 cannot
    // cause the exception.
    falseColor = json::encode(FalseColorSettings());
    falseColor.erase("zonesOff");
    EXPECT_THROW(json::decode<FalseColorSettings>(falseColor), json::DecodingError);

    json::Value skin = json::encode(SkinFalseColorSettings());
    skin["transfer"] = "Log C";
    // Uses try instead of EXPECT_THROW because the message is checked too: it has to contain the
    // unknown name.
    try {
        json::decode<SkinFalseColorSettings>(skin);
        FAIL() << "an unknown transfer must fail";
    } catch (const json::DecodingError& error) {
        EXPECT_STREQ(error.what(), "Unknown transfer function: Log C");
    }
    skin = json::encode(SkinFalseColorSettings());
    skin.erase("zone");
    EXPECT_THROW(json::decode<SkinFalseColorSettings>(skin), json::DecodingError);
}

} // namespace
