// The HSL Mask's rules without the controller: the field and toggle tables with their tags, what a
// typed value, a strip drag and a reset store, the probe a pick reads through, the 5 x 5 sampling
// and which mask the player's Highlight and Invert follow.

#include <gtest/gtest.h>

#include "app/inspector/PlayerMattes.hpp"
#include "app/inspector/PlayerPicking.hpp"
#include "app/inspector/QualifierPick.hpp"
#include "app/inspector/QualifierTables.hpp"
#include "core/engine/Prepared.hpp"
#include "tests/support/GradeBuilders.hpp"

namespace {

namespace qt = qualifier_tables;

// A tag is 500 plus ten times the group plus the place in the group, so group 1, field 2 is 512.
// The groups hold 3, 4 and 4 fields, and fieldAt has to undo fieldTag exactly.
TEST(QualifierTables, TagsNameTheFieldsAndNothingElse)
{
    std::vector<int> tags;
    for (int g = 0; g < qt::kGroupCount; ++g)
        for (std::size_t j = 0; j < qt::fieldSpecs()[std::size_t(g)].size(); ++j) {
            const int tag = qt::fieldTag(g, int(j));
            tags.push_back(tag);
            EXPECT_EQ(qt::fieldAt(tag), (qt::FieldPlace{g, int(j)})) << tag;
        }
    EXPECT_EQ(tags, (std::vector<int>{500, 501, 502, 510, 511, 512, 513, 520, 521, 522, 523}));
    // These cover the gaps inside and around the table. 491 to 499 matter because -9 / 10 is 0 in
    // integer division, so a tag just below 500 could pass for group 0; 503 is refused because
    // that group has only three fields.
    for (const int refused : {491, 495, 499, 503, 509, 514, 524, 530, 600, 0, -500})
        EXPECT_FALSE(qt::fieldAt(refused)) << refused;

    std::vector<QString> titles;
    for (const qt::QualifierCheck& check : qt::checks())
        titles.push_back(check.title);
    EXPECT_EQ(titles, (std::vector<QString>{"Highlight", "Invert", "Hue", "Saturation", "Luminance"}));
    // The key is a pointer to member, so this ties the fourth title to the flag it switches.
    EXPECT_EQ(qt::checks()[3].key, &QualifierSettings::useSaturation);
}

// Reading and limiting are separate steps: typedValue only parses the text, with a comma or outer
// spaces allowed, and storeField clamps it to the field's range. So 140 parses normally and is
// stored as 100.
TEST(QualifierTables, TypedValuesAreReadClampedAndStored)
{
    const struct {
        int tag;
        const char* text;
        double QualifierSettings::*member;
        double expected;
    } cases[] = {
        {501, "12,5", &QualifierSettings::hueWidth, 12.5}, {501, "140", &QualifierSettings::hueWidth, 100},
        {500, "-3", &QualifierSettings::hueCenter, 0},     {513, " 7.25 ", &QualifierSettings::satSoft, 7.25},
        {523, "4", &QualifierSettings::lumSoft, 4},        {520, "50", &QualifierSettings::lumLow, 50},
    };
    for (const auto& c : cases) {
        QualifierSettings q;
        const std::optional<double> value = qt::typedValue(QString::fromUtf8(c.text));
        ASSERT_TRUE(value) << c.text;
        qt::storeField(q, *qt::fieldAt(c.tag), *value);
        EXPECT_DOUBLE_EQ(q.*c.member, c.expected) << c.tag << " " << c.text;
    }
    // "inf" and "nan" are refused although number parsers often take them, and 1e400 is refused
    // because it is too large for a double.
    for (const char* refused : {"abc", "", "inf", "nan", "1e400", "3 4"})
        EXPECT_FALSE(qt::typedValue(QString::fromUtf8(refused))) << refused;
}

TEST(QualifierTables, HighSoftFieldsFallBackAndSetTheirOwnValue)
{
    QualifierSettings q;
    q.satSoft = 3;
    // Group 1, field 2 is the high soft edge of the saturation, the field with tag 512.
    const qt::QualifierField& satHigh = qt::fieldSpecs()[1][2];
    EXPECT_EQ(satHigh.name, "H Soft");
    EXPECT_DOUBLE_EQ(satHigh.get(q), 3) << "unset: the low soft edge";
    qt::storeField(q, {1, 2}, 7);
    EXPECT_EQ(q.satHighSoft, 7.0);
    EXPECT_DOUBLE_EQ(q.satSoft, 3) << "the low soft edge stays";
    // The luminance high soft edge has a value by default, so it is cleared first to make the
    // fallback to lumSoft visible.
    q.lumHighSoft.reset();
    q.lumSoft = 1.5;
    EXPECT_DOUBLE_EQ(qt::fieldSpecs()[2][2].get(q), 1.5);
}

// A strip carries four numbers: low, high, low soft and high soft. The hue strip reads them as
// centre, width and one softness for both sides, so its fourth number is ignored on storing and
// repeats the third on reading.
TEST(QualifierTables, StripsStoreAndResetTheirOwnMembers)
{
    QualifierSettings q;
    // Starting from unset lets the check below notice if the hue strip wrote to the luminance
    // edge.
    q.lumHighSoft.reset();
    qt::storeStrip(q, 0, {30, 20, 4, 99});
    EXPECT_EQ(q.hueCenter, 30);
    EXPECT_EQ(q.hueWidth, 20);
    EXPECT_EQ(q.hueSoft, 4);
    EXPECT_FALSE(q.satHighSoft) << "the hue strip's fourth number is not used";
    EXPECT_FALSE(q.lumHighSoft);
    EXPECT_EQ(qt::stripValues(q, 0), (qualifier_range::Values{30, 20, 4, 4}));

    qt::storeStrip(q, 1, {10, 60, 2, 3});
    EXPECT_EQ(q.satHighSoft, 3.0);
    qt::storeStrip(q, 2, {5, 80, 1, 6});
    EXPECT_EQ(qt::stripValues(q, 2), (qualifier_range::Values{5, 80, 1, 6}));

    qt::resetStrip(q, 1);
    EXPECT_FALSE(q.satHighSoft) << "back to unset";
    EXPECT_EQ(qt::stripValues(q, 1), (qualifier_range::Values{0, 100, 0, 0}));
    EXPECT_EQ(q.hueCenter, 30) << "other strips stay";
    qt::resetStrip(q, 2);
    // Resetting restores the default, which is 2.5 here, unlike the saturation edge, which goes
    // back to unset.
    EXPECT_EQ(q.lumHighSoft, 2.5);
    EXPECT_EQ(q.lumLow, 0);
    qt::resetStrip(q, 0);
    // With all three strips reset, equality with a new object shows that no member was left
    // behind.
    EXPECT_EQ(q, QualifierSettings());
}

// The probe shows the picture as it arrives at the selected flow. Earlier flows stay whole, later
// ones are dropped, and the selected flow keeps only its input and output tools. Its settings need
// no change, because a tool missing from the list does not run.
TEST(QualifierPick, TheProbeEndsAtTheFlowWithOnlyItsTransforms)
{
    using builders::flow;
    const std::string exposure = builders::stage(CorrectionStage::exposure);
    Grade middle = builders::withExposure(1);
    // Both sides of the transform are the same, so the selected flow passes colours through and
    // the first flow alone predicts the result.
    middle.cst = builders::transform(Gamut::rec709, Transfer::srgb, Gamut::rec709, Transfer::srgb);
    const Grade clip = builders::graded({flow({exposure}, builders::withExposure(1)),
                                         flow({Flow::output, exposure, Flow::input}, middle),
                                         flow({exposure}, builders::withExposure(2))});
    const Grade probe = qualifier_pick::probeGrade(clip, 1);
    ASSERT_EQ(probe.flows->size(), 2u);
    EXPECT_EQ(probe.flows->at(1).tools, (std::vector<std::string>{Flow::output, Flow::input}));
    EXPECT_EQ(probe.flows->at(1).settings, middle) << "settings unchanged";
    EXPECT_EQ(probe.flows->at(0), clip.flows->at(0));

    const RGB colour{0.2, 0.3, 0.1};
    const ColorEngine::Prepared firstOnly(builders::graded({clip.flows->at(0)}));
    const std::vector<RGB> seen = qualifier_pick::probed(clip, 1, {colour, colour});
    ASSERT_EQ(seen.size(), 2u);
    const RGB expected = firstOnly.outputRGB(colour);
    EXPECT_NEAR(seen[0].x, expected.x, 1e-6);
    EXPECT_NEAR(seen[0].y, expected.y, 1e-6);
    // One doubling takes green from 0.3 to 0.6, inside the limits 0.45 and 0.75; a second one
    // would give 1.2.
    EXPECT_GT(seen[0].y, colour.y * 1.5) << "the first flow's exposure is in";
    EXPECT_LT(seen[0].y, colour.y * 2.5) << "the selected flow's is not";
}

TEST(QualifierPick, TheStatusLine)
{
    QualifierSettings q;
    q.hueCenter = 12.34;
    q.hueWidth = 8;
    q.satLow = 1;
    // The double nearest to 40.05 lies slightly below it, so one decimal prints as 40.0 and not
    // 40.1.
    q.satHigh = 40.05;
    q.lumLow = 20;
    q.lumHigh = 80;
    EXPECT_EQ(qualifier_pick::pickStatus(q),
              QString::fromUtf8("HSL Mask: hue 12.3 (width 8.0), saturation 1.0\u2013"
                                "40.0, luminance 20.0\u2013"
                                "80.0"));
}

TEST(QualifierPick, TheGridRepeatsTheEdgeNearACorner)
{
    // Left half red, right half blue; a click in the top-left corner clamps to the picture.
    platform::media::Image image;
    image.width = 1000;
    image.height = 500;
    // Filling with 1 also sets the alpha, so the loop writes only the colours.
    image.rgba.assign(std::size_t(image.width) * std::size_t(image.height) * 4, 1.0f);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            float* p = &image.rgba[(std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 4];
            p[0] = x < image.width / 2 ? 1.0f : 0.0f;
            p[1] = 0;
            p[2] = x < image.width / 2 ? 0.0f : 1.0f;
        }
    const std::vector<RGB> corner = player_picking::gridSamples(image, {0, 0}, qualifier_pick::kOffsets);
    ASSERT_EQ(corner.size(), 25u) << "clamped points are read, not skipped";
    for (const RGB& c : corner)
        EXPECT_NEAR(c.x, 1, 1e-6);
    const std::vector<RGB> border = player_picking::gridSamples(image, {0.5, 0.5}, qualifier_pick::kOffsets);
    ASSERT_EQ(border.size(), 25u);
    // The order of the samples is part of the check: x runs in the outer loop, so the first sample
    // lies left of the border and the last one right of it.
    EXPECT_NEAR(border.front().x, 1, 1e-6) << "the outer loop starts left of the click";
    EXPECT_NEAR(border.back().z, 1, 1e-6);
    EXPECT_TRUE(player_picking::gridSamples(platform::media::Image{}, {0.5, 0.5}, qualifier_pick::kOffsets).empty());
}

// The first toggle says that a mask is there to follow; the other two carry its highlight and
// invert. Without such a mask all three are false.
TEST(PlayerMattes, TheQualifierOrTheSelectedShapeOwnsTheToggles)
{
    using player_mattes::Toggles;
    Flow plain = builders::flow({builders::stage(CorrectionStage::exposure)});
    plain.settings.qualifier = QualifierSettings();
    // The highlight is set on purpose in a flow without the qualifier tool: the settings alone
    // must not switch anything on.
    plain.settings.qualifier->highlight = true;
    // The reverse case has the tool but no settings yet, so it owns the toggles with both of them
    // off.
    Flow owner = builders::flow({Flow::qualifier});
    Flow keyed = owner;
    keyed.settings.qualifier = QualifierSettings();
    keyed.settings.qualifier->invert = true;
    const struct {
        const Flow* flow;
        Toggles expected;
    } cases[] = {
        {nullptr, {}},
        {&plain, {}},
        {&owner, {true, false, false}},
        {&keyed, {true, false, true}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(player_mattes::forQualifier(c.flow), c.expected) << (c.flow ? c.flow->tools.front() : "none");

    WindowSettings shapes;
    shapes.windows.resize(2);
    shapes.windows[1].highlight = true;
    EXPECT_EQ(player_mattes::forShape(shapes), Toggles{}) << "none selected";
    shapes.selected = 1;
    EXPECT_EQ(player_mattes::forShape(shapes), (Toggles{true, true, false}));
    // The selection counts from 0, so with two shapes 2 is the first index past the end.
    shapes.selected = 2;
    EXPECT_EQ(player_mattes::forShape(shapes), Toggles{}) << "outside the list";
}

} // namespace
