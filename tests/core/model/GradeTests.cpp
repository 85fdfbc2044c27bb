/*
 * Sends grades through JSON text and back, and checks the methods that derive a reduced grade from
 * a full one. Most tests start from one of two ends: the smallest document the decoder accepts,
 * which they alter key by key, or a grade with every optional field filled. A recurring rule is
 * that an absent field, an empty list and an explicit false are different states that must survive
 * saving. Grades hold nodes and nodes hold grades, so several checks look one level down, and one
 * looks at the depth limit.
 */
#include <gtest/gtest.h>

#include "core/model/Grade.hpp"

namespace {

Grade read(std::string_view text) { return json::decode<Grade>(json::parse(text)); }
std::string write(const Grade& grade) { return json::compact(json::encode(grade)); }

// The six keys a grade cannot be read without, all at neutral values. The numbers are written as
// integers on purpose: they must read as the same doubles that encoding writes as 0.0 and 1.0.
constexpr const char* kRequired = R"({"transfer":"sRGB","gamut":"Rec.709 / sRGB","exposure":0,"contrast":1,
    "saturation":1,"wheels":[{"x":0,"y":0,"exposure":0},{"x":0,"y":0,"exposure":0},
    {"x":0,"y":0,"exposure":0},{"x":0,"y":0,"exposure":0}]})";

// Parses afresh on each call, so a test can change its copy without affecting another.
json::Value required() { return json::parse(kRequired); }

// A grade with every field present and away from its neutral value.
Grade everything()
{
    Grade g;
    g.kolorInput = CSTTransform{27, 28, 99, 99};
    g.kolorOutput = CSTTransform{99, 10, 22, 1002};
    g.transfer = Transfer::slog3;
    g.gamut = Gamut::sgamut3cine;
    g.workingSpace = WorkingSpace::davinci;
    g.outputTransfer = Transfer::gamma24;
    g.outputGamut = Gamut::p3;
    g.highlightMapping = HighlightMapping::soft;
    g.exposure = 0.5;
    g.contrast = 1.2;
    g.saturation = 0.8;
    g.wheels[1].x = 0.25;
    // An optional that holds a default object is still present and writes its key, which is why
    // the default-constructed settings below are enough to exercise their fields.
    g.whiteBalance = WhiteBalance{};
    g.whiteBalance->temperature = 0.3;
    g.advancedBalance = AdvancedWhiteBalance{};
    ToneCurve curve;
    curve.intensity = 0.5;
    g.curves = std::map<CurveChannel, ToneCurve>{{CurveChannel::blue, curve}, {CurveChannel::master, ToneCurve{}}};
    g.curvesLinked = false;
    g.hueCurves = std::map<HueCurveKind, HueCurve>{{HueCurveKind::hueSat, HueCurve{}}};
    g.primaries = ResolvePrimaries{};
    g.cst = ColorSpaceTransform{};
    g.lut = CustomLUT{};
    g.sharpen = SharpenSettings{};
    g.midGray = MidGraySettings{};
    g.skinFalseColor = SkinFalseColorSettings{};
    g.falseColor = FalseColorSettings{};
    g.noise = NoiseSettings{};
    g.qualifier = QualifierSettings{};
    g.windows = WindowSettings{};
    Flow node;
    node.name = "Node 1";
    // Tool names are free text: one that matches no known tool has to survive a round trip.
    node.tools = {Flow::input, "no such tool"};
    // Set to false, not left unset, so that the round trip would notice if the two were merged.
    node.bypassed = false;
    node.history = std::vector<std::string>{"Exposição +0.5"};
    node.settings.cst = ColorSpaceTransform{};
    node.settings.exposure = 1;
    node.group = GroupPart::pre;
    node.position = std::vector<double>{10, 20};
    // The second node is left at its defaults, so one list covers a full and a bare node.
    g.flows = std::vector<Flow>{node, Flow{}};
    g.disabledStages = std::set<CorrectionStage>{CorrectionStage::curves, CorrectionStage::contrast};
    return g;
}

TEST(Grade, NeutralGradeWritesExactlyTheRequiredKeys)
{
    const json::Value neutral = json::encode(Grade{});
    // No optional field may leave a key behind, not even as null.
    EXPECT_EQ(neutral.size(), 6u);
    EXPECT_EQ(neutral, json::parse(R"({"transfer":"sRGB","gamut":"Rec.709 / sRGB","exposure":0.0,"contrast":1.0,
        "saturation":1.0,"wheels":[{"x":0.0,"y":0.0,"exposure":0.0},{"x":0.0,"y":0.0,"exposure":0.0},
        {"x":0.0,"y":0.0,"exposure":0.0},{"x":0.0,"y":0.0,"exposure":0.0}]})"));
    EXPECT_EQ(read(kRequired), Grade{});
}

TEST(Grade, RoundTripsKeepAbsentAndEmptyApart)
{
    const Grade full = everything();
    EXPECT_EQ(read(write(full)), full);

    // An empty list means something other than no list: it must compare unequal to the neutral
    // grade and be written again as an empty list.
    json::Value withEmpty = required();
    withEmpty["flows"] = json::Value::array();
    withEmpty["disabledStages"] = json::Value::array();
    const Grade empty = json::decode<Grade>(withEmpty);
    EXPECT_NE(empty, Grade{});
    EXPECT_EQ(json::encode(empty)["flows"], json::Value::array());
    EXPECT_EQ(read(write(empty)), empty);

    // Every field alone, present and absent.
    const json::Value all = json::encode(full);
    // For the six required keys this overwrites the neutral value; for the others it adds a single
    // optional field. A field whose reading depends on another one being there fails here, though
    // the full grade above passes.
    for (const auto& [key, value] : all.items()) {
        json::Value one = required();
        one[key] = value;
        const Grade g = json::decode<Grade>(one);
        EXPECT_EQ(read(write(g)), g) << key;
    }
}

TEST(Grade, ReadingRules)
{
    json::Value curves = required();
    // A map with enum keys is stored as one flat array of alternating keys and values. Six
    // elements make three pairs, and the repeated "Azul" leaves two entries.
    curves["curves"] = json::parse(R"(["Azul",{"points":[0,0.25,0.5,0.75,1]},"Master",{"points":[0,0.2,0.5,0.75,1]},
        "Azul",{"points":[0,0.3,0.5,0.75,1]}])");
    const Grade g = json::decode<Grade>(curves);
    ASSERT_EQ(g.curves->size(), 2u);
    EXPECT_DOUBLE_EQ(g.curves->at(CurveChannel::blue).points[1], 0.3); // a repeated key keeps the later value

    // Five elements are left, so the last key has no value and the whole grade is refused.
    curves["curves"].erase(curves["curves"].size() - 1);
    EXPECT_THROW(json::decode<Grade>(curves), json::DecodingError);

    json::Value stages = required();
    // The list is read into a set, so the duplicate collapses to one entry. Stage names are the
    // Portuguese labels; the English one below is unknown and makes decoding fail rather than
    // being skipped.
    stages["disabledStages"] = {"Curvas", "Curvas"};
    EXPECT_EQ(json::decode<Grade>(stages).disabledStages->size(), 1u);
    stages["disabledStages"] = {"Curves"};
    EXPECT_THROW(json::decode<Grade>(stages), json::DecodingError);

    json::Value legacy = required();
    // An older transfer name is accepted on reading and replaced by the current one on writing.
    legacy["transfer"] = "Rec.709 / Gamma 2.4";
    EXPECT_EQ(json::encode(json::decode<Grade>(legacy))["transfer"], "Gamma 2.4");

    json::Value unknown = required();
    unknown["transfer"] = "Kodak Log";
    try {
        json::decode<Grade>(unknown);
        // FAIL records the failure and leaves the test, so a decode that wrongly succeeds is not
        // missed.
        FAIL();
    } catch (const json::DecodingError& error) {
        EXPECT_STREQ(error.what(), "Unknown transfer function: Kodak Log");
    }

    for (const char* key : {"transfer", "gamut", "exposure", "contrast", "saturation", "wheels"}) {
        json::Value missing = required();
        missing.erase(key);
        EXPECT_THROW(json::decode<Grade>(missing), json::DecodingError) << key;
    }
    // A null on an optional field counts as absent, and a key the decoder does not know is
    // ignored, so the result is the neutral grade.
    json::Value nulls = required();
    nulls["primaries"] = nullptr;
    nulls["unknown"] = 3;
    EXPECT_EQ(json::decode<Grade>(nulls), Grade{});
}

TEST(Grade, TextsSurviveByteForByte)
{
    Flow node;
    node.tools = {Flow::output, "Exposição", "Balanço de branco", "Contraste e saturação"};
    Grade g;
    g.flows = std::vector<Flow>{node};
    const std::string text = write(g);
    EXPECT_NE(text.find("CST de saída"), std::string::npos);
    EXPECT_EQ(read(text).flows->front().tools, node.tools);

    json::Value group = required();
    // The node is otherwise complete, so it is the unknown group text that makes decoding fail,
    // and the error in one node refuses the whole grade.
    group["flows"] = {{{"name", ""}, {"tools", json::Value::array()}, {"settings", required()}, {"group", "Pre"}}};
    EXPECT_THROW(json::decode<Grade>(group), json::DecodingError);
}

TEST(Grade, FlowWritesOnlyItsPresentFields)
{
    const json::Value flow = json::encode(Flow{});
    // Name, tools and settings are written even when empty; the settings are a neutral grade with
    // its six keys.
    EXPECT_EQ(flow.size(), 3u);
    EXPECT_EQ(flow["name"], "");
    EXPECT_EQ(flow["tools"], json::Value::array());
    EXPECT_EQ(flow["settings"].size(), 6u);

    Flow bypassed;
    // Unset and false both mean "not bypassed" to isBypassed, yet they stay unequal and are saved
    // differently.
    bypassed.bypassed = false;
    EXPECT_NE(bypassed, Flow{});
    EXPECT_FALSE(bypassed.isBypassed());
    EXPECT_EQ(json::decode<Flow>(json::encode(bypassed)), bypassed);
}

TEST(Grade, EnabledCorrectionsNeutralisesDisabledStages)
{
    Grade g = everything();
    const std::vector<CorrectionStage> stages = correction_stage::allCases();
    g.disabledStages = std::set<CorrectionStage>(stages.begin(), stages.end());
    const Grade e = g.enabledCorrections();
    EXPECT_EQ(e.exposure, 0);
    EXPECT_EQ(e.contrast, 1);
    EXPECT_EQ(e.saturation, 1);
    EXPECT_EQ(e.wheels, Grade::neutralWheels());
    EXPECT_FALSE(e.whiteBalance || e.advancedBalance || e.curves || e.primaries || e.hueCurves);
    // What follows belongs to no stage and must pass through untouched: the link flag, the set of
    // disabled stages itself, the nodes and the LUT.
    EXPECT_EQ(e.curvesLinked, g.curvesLinked);
    EXPECT_EQ(e.disabledStages, g.disabledStages);
    EXPECT_EQ(e.flows, g.flows);
    EXPECT_EQ(e.lut, g.lut);

    Grade onlyWheels = everything();
    onlyWheels.disabledStages = std::set<CorrectionStage>{CorrectionStage::wheels};
    const Grade w = onlyWheels.enabledCorrections();
    EXPECT_EQ(w.wheels, Grade::neutralWheels());
    // The wheels stage covers the primaries as well, while the exposure of 0.5 belongs to another
    // stage and stays.
    EXPECT_FALSE(w.primaries);
    EXPECT_EQ(w.exposure, 0.5);
}

TEST(Grade, WithoutCorrectionsKeepsTheColourSpaceSetUp)
{
    const Grade g = everything();
    const Grade w = g.withoutCorrections();
    EXPECT_EQ(w.transfer, g.transfer);
    EXPECT_EQ(w.outputGamut, g.outputGamut);
    EXPECT_EQ(w.highlightMapping, g.highlightMapping);
    EXPECT_EQ(w.cst, g.cst);
    EXPECT_EQ(w.kolorInput, g.kolorInput);
    // The link flag counts as set-up, although the curves it refers to are dropped.
    EXPECT_EQ(w.curvesLinked, g.curvesLinked);
    EXPECT_EQ(w.exposure, 0);
    // This goes further than enabledCorrections: the LUT and the disabled stages, kept there, are
    // removed here.
    EXPECT_FALSE(w.lut || w.sharpen || w.qualifier || w.windows || w.disabledStages || w.curves);
    // Nodes stay in place with their name, tools and history; the checks below read the first, so
    // the count must hold.
    ASSERT_EQ(w.flows->size(), 2u);
    const Flow& node = w.flows->front();
    EXPECT_EQ(node.name, "Node 1");
    EXPECT_EQ(node.tools, g.flows->front().tools);
    EXPECT_EQ(node.bypassed, false);
    EXPECT_EQ(node.history, g.flows->front().history);
    EXPECT_EQ(node.group, GroupPart::pre);
    EXPECT_EQ(node.position, g.flows->front().position);
    // The node's own settings are reduced by the same rule: its colour space transform stays and
    // its exposure of 1 returns to 0.
    EXPECT_TRUE(node.settings.cst);
    EXPECT_EQ(node.settings.exposure, 0);

    Grade empty;
    // Reducing must not turn an empty node list into none, nor none into an empty list.
    empty.flows = std::vector<Flow>{};
    EXPECT_EQ(empty.withoutCorrections().flows, std::vector<Flow>{});
    EXPECT_FALSE(Grade{}.withoutCorrections().flows);
}

TEST(Grade, CurvesAreLinked)
{
    Grade g;
    EXPECT_TRUE(g.curvesAreLinked());
    g.curves = std::map<CurveChannel, ToneCurve>{};
    EXPECT_TRUE(g.curvesAreLinked());
    g.curves = std::map<CurveChannel, ToneCurve>{{CurveChannel::red, ToneCurve::neutral()}};
    EXPECT_TRUE(g.curvesAreLinked());
    ToneCurve half;
    half.intensity = 0.5;
    // Master has full intensity and red half of it, so the curves differ and count as unlinked.
    g.curves = std::map<CurveChannel, ToneCurve>{{CurveChannel::master, ToneCurve{}}, {CurveChannel::red, half}};
    EXPECT_FALSE(g.curvesAreLinked());
    // Only the channels present are compared. Red and blue are missing, and if they counted as
    // neutral they would differ from the half-intensity curves.
    g.curves = std::map<CurveChannel, ToneCurve>{{CurveChannel::master, half}, {CurveChannel::green, half}};
    EXPECT_TRUE(g.curvesAreLinked());
    // A stored flag wins over the comparison: the equal curves from above now count as unlinked.
    g.curvesLinked = false;
    EXPECT_FALSE(g.curvesAreLinked());
}

// Nodes hold grades that hold nodes: a document nested far deeper than any real grade is refused
// as corrupt data instead of exhausting the stack while it is decoded.
TEST(Grade, AbsurdlyDeepNodeNestingIsRefused)
{
    // Drops the final brace so that a "flows" key can be appended inside the same object.
    const std::string required(kRequired, std::string_view(kRequired).size() - 1);
    // Each level opens a grade with one node whose settings are the next grade. The innermost is a
    // complete one, and each "}]}" then closes a node, its list and the grade around it.
    const auto nested = [&](int levels) {
        std::string text;
        for (int i = 0; i < levels; ++i)
            text += required + R"(,"flows":[{"name":"","tools":[],"settings":)";
        text += kRequired;
        for (int i = 0; i < levels; ++i)
            text += "}]}";
        return text;
    };
    // Twenty levels must still be read, so the limit cannot be set so low that moderate nesting is
    // refused.
    EXPECT_EQ(read(nested(20)).flows->front().settings.flows->size(), 1u);
    try {
        read(nested(20000));
        FAIL() << "a grade nested 20000 nodes deep was read";
    } catch (const json::DecodingError& error) {
        EXPECT_EQ(error.kind(), json::DecodingError::Kind::dataCorrupted);
    }
}

TEST(Grade, LegacyTransformOfCstTools)
{
    Grade g;
    g.transfer = Transfer::slog3;
    g.gamut = Gamut::sgamut3cine;
    // The input tool goes from the grade's camera encoding to its working space, which by default
    // is linear Rec.709.
    const ColorSpaceTransform in = ColorSpaceTransform::legacy(Flow::input, g);
    EXPECT_EQ(in.inputTransfer, Transfer::slog3);
    EXPECT_EQ(in.outputTransfer, Transfer::linear);
    EXPECT_EQ(in.outputGamut, Gamut::rec709);

    // The output tool goes from the working space to the output encoding. Soft highlight mapping
    // becomes soft tone mapping, and the DaVinci working space puts the intermediate curve and the
    // DaVinci gamut on the input side.
    const ColorSpaceTransform out = ColorSpaceTransform::legacy(Flow::output, g);
    EXPECT_EQ(out.outputTransfer, Transfer::srgb);
    EXPECT_EQ(out.toneMapping, ToneMapping::none);
    g.highlightMapping = HighlightMapping::soft;
    g.workingSpace = WorkingSpace::davinci;
    const ColorSpaceTransform soft = ColorSpaceTransform::legacy(Flow::output, g);
    EXPECT_EQ(soft.toneMapping, ToneMapping::soft);
    EXPECT_EQ(soft.inputTransfer, Transfer::intermediate);
    EXPECT_EQ(soft.inputGamut, Gamut::davinci);
}

} // namespace
