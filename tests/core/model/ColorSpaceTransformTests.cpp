/*
 * Tests the description of a colour space conversion and the step that evaluates it. A
 * ColorSpaceTransform names input and output spaces plus tone mapping, OOTF and gamut mapping; it
 * is swapped, built from legacy node settings and carried through JSON. A CSTStep is prepared from
 * such a value and maps one RGB at a time: decode, matrix and encode, with tone mapping, OOTF and
 * a clamp added for display outputs, or a gamut table in place of the tone curve. The scalar
 * helpers have tests of their own, and the step tests build expected colours from them.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "core/model/CSTTransform.hpp"
#include "core/model/ColorSpaceTransform.hpp"
#include "core/model/ColorSpaceTransformStep.hpp"
#include "core/model/TransferFunction.hpp"
#include "tests/core/model/ExpectRGB.hpp"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The input pair comes before the output pair. The defaults leave OOTF and gamut mapping absent,
// which is a different value from an explicit false or none, both in comparisons and after a trip
// through JSON.
ColorSpaceTransform cst(Gamut inGamut, Transfer inTransfer, Gamut outGamut, Transfer outTransfer,
                        ToneMapping tone = ToneMapping::none, std::optional<bool> ootf = std::nullopt,
                        std::optional<GamutMapping> mapping = std::nullopt)
{
    return {inGamut, inTransfer, outGamut, outTransfer, tone, ootf, mapping};
}

ColorSpaceTransform read(std::string_view text) { return json::decode<ColorSpaceTransform>(json::parse(text)); }

TEST(ColorSpaceTransform, FixedValuesAndSwapped)
{
    EXPECT_EQ(ColorSpaceTransform(), ColorSpaceTransform::input);
    EXPECT_EQ(ColorSpaceTransform::input,
              cst(Gamut::rec709, Transfer::gamma24, Gamut::mirandelWide, Transfer::mirandelIntermediate));

    // Swapping trades the gamut and transfer pairs and leaves tone mapping and OOTF as they were,
    // so a second swap restores the start.
    const ColorSpaceTransform swapped = ColorSpaceTransform::output.swapped();
    EXPECT_EQ(swapped,
              cst(Gamut::rec709, Transfer::gamma24, Gamut::mirandelWide, Transfer::mirandelIntermediate,
                  ToneMapping::davinci, true));
    EXPECT_EQ(swapped.swapped(), ColorSpaceTransform::output);
}

TEST(ColorSpaceTransform, AppliesOOTFOnlyForDisplayOutputs)
{
    struct Case {
        Transfer output;
        std::optional<bool> ootf;
        bool applies;
    };
    // Two things are needed: an explicit true and a display curve as output, here gamma 2.2, 2.4,
    // 2.6 or sRGB. Rec.709, linear and intermediate outputs count as scene values, so true has no
    // effect there.
    const Case cases[] = {
        {Transfer::gamma24, true, true}, {Transfer::srgb, true, true},      {Transfer::gamma22, true, true},
        {Transfer::gamma26, true, true}, {Transfer::gamma24, false, false}, {Transfer::gamma24, std::nullopt, false},
        {Transfer::rec709, true, false}, {Transfer::linear, true, false},   {Transfer::intermediate, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            cst(Gamut::rec709, Transfer::linear, Gamut::rec709, c.output, ToneMapping::none, c.ootf).appliesOOTF(),
            c.applies)
            << transfer::name(c.output);
}

TEST(ColorSpaceTransform, UsesGamutLUTOnlyWithEveryCondition)
{
    const ResolveGamutLUT::Table lut(ResolveGamutLUT::valueCount, 0.5f);
    const ColorSpaceTransform full = cst(Gamut::davinci, Transfer::intermediate, Gamut::rec709, Transfer::gamma24,
                                         ToneMapping::davinci, true, GamutMapping::saturationCompression);
    EXPECT_TRUE(full.usesGamutLUT(&lut));
    EXPECT_FALSE(full.usesGamutLUT(nullptr));

    // Each copy breaks one condition: output gamut, tone mapping, gamut mapping or display
    // transfer. Neither a DaVinci input nor the OOTF is a condition: GamutLUTPath gets the table
    // with S-Log3 input, and also without an OOTF.
    ColorSpaceTransform p3 = full;
    p3.outputGamut = Gamut::p3;
    ColorSpaceTransform soft = full;
    soft.toneMapping = ToneMapping::soft;
    ColorSpaceTransform unmapped = full;
    unmapped.gamutMapping = std::nullopt;
    ColorSpaceTransform scene = full;
    scene.outputTransfer = Transfer::rec709;
    for (const ColorSpaceTransform& t : {p3, soft, unmapped, scene})
        EXPECT_FALSE(t.usesGamutLUT(&lut));
}

TEST(ColorSpaceTransform, LegacyTransformOfCSTNodes)
{
    using Source = ColorSpaceTransform::LegacySource;
    // What camera leaves unset shows the fallbacks: Rec.709 linear as the working space, and
    // Rec.709 with sRGB as the display.
    Source camera;
    camera.transfer = Transfer::slog3;
    camera.gamut = Gamut::sgamut3cine;
    Source davinci = camera;
    davinci.workingSpace = WorkingSpace::davinci;
    davinci.outputTransfer = Transfer::gamma26;
    davinci.outputGamut = Gamut::p3;
    davinci.highlightMapping = HighlightMapping::soft;
    Source clip = camera;
    clip.highlightMapping = HighlightMapping::clip;

    struct Case {
        const char* tool;
        Source source;
        ColorSpaceTransform expected;
    };
    // An input node runs from the camera space to the working space, an output node from the
    // working space to the display. Highlight mapping affects the output node alone: soft becomes
    // soft tone mapping, while clip gives none, just as an unset value does.
    const Case cases[] = {
        {"CST de entrada", camera, cst(Gamut::sgamut3cine, Transfer::slog3, Gamut::rec709, Transfer::linear)},
        {"CST de entrada", davinci, cst(Gamut::sgamut3cine, Transfer::slog3, Gamut::davinci, Transfer::intermediate)},
        {"CST de saída", camera, cst(Gamut::rec709, Transfer::linear, Gamut::rec709, Transfer::srgb)},
        {"CST de saída", clip, cst(Gamut::rec709, Transfer::linear, Gamut::rec709, Transfer::srgb)},
        {"CST de saída", davinci,
         cst(Gamut::davinci, Transfer::intermediate, Gamut::p3, Transfer::gamma26, ToneMapping::soft)},
        // Only the exact input tool name is an input transform.
        {"cst de entrada", camera, cst(Gamut::rec709, Transfer::linear, Gamut::rec709, Transfer::srgb)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColorSpaceTransform::legacy(c.tool, c.source), c.expected) << c.tool;
}

TEST(ColorSpaceTransform, JsonRoundTripsAndOptionals)
{
    const ColorSpaceTransform values[] = {
        ColorSpaceTransform::input,
        ColorSpaceTransform::output,
        cst(Gamut::arri4, Transfer::arri4, Gamut::rec709, Transfer::srgb, ToneMapping::soft, false, GamutMapping::none),
        cst(Gamut::sgamut3cine, Transfer::slog3, Gamut::rec709, Transfer::gamma24, ToneMapping::davinci, std::nullopt,
            GamutMapping::saturationCompression),
    };
    // The list includes a false OOTF and a gamut mapping of none, which must not come back as
    // absent values.
    for (const ColorSpaceTransform& t : values)
        EXPECT_EQ(json::decode<ColorSpaceTransform>(json::encode(t)), t);

    const json::Value input = json::encode(ColorSpaceTransform::input);
    EXPECT_FALSE(input.contains("forwardOOTF"));
    EXPECT_FALSE(input.contains("gamutMapping"));
    EXPECT_EQ(input.at("toneMapping"), "None");

    const ColorSpaceTransform nulls = read(R"({"inputGamut":"Rec.709 / sRGB","inputTransfer":"Gamma 2.4",
        "outputGamut":"Quorin Wide Gamut","outputTransfer":"Quorin Intermediate","toneMapping":"None",
        "forwardOOTF":null,"gamutMapping":null,"extra":1})");
    // Reading is more lenient than writing, which leaves absent options out: null counts as
    // absent, and the unknown key "extra" is passed over.
    EXPECT_EQ(nulls, ColorSpaceTransform::input);
}

TEST(ColorSpaceTransform, JsonReadsLegacyNames)
{
    struct Case {
        const char* text;
        ColorSpaceTransform expected;
    };
    const Case cases[] = {
        {R"({"inputGamut":"Mirandel Wide Gamut","inputTransfer":"Mirandel Intermediate","outputGamut":"Rec.709 / sRGB",
             "outputTransfer":"Rec.709 / Gamma 2.4","toneMapping":"DaVinci"})",
         cst(Gamut::mirandelWide, Transfer::mirandelIntermediate, Gamut::rec709, Transfer::gamma24,
             ToneMapping::davinci)},
        {R"({"inputGamut":"Rec.709 / sRGB","inputTransfer":"sRGB","outputGamut":"Rec.709 / sRGB",
             "outputTransfer":"sRGB","toneMapping":"Mirandel"})",
         cst(Gamut::rec709, Transfer::srgb, Gamut::rec709, Transfer::srgb, ToneMapping::davinci)},
    };
    for (const Case& c : cases) {
        const ColorSpaceTransform t = read(c.text);
        EXPECT_EQ(t, c.expected);
        // "DaVinci" and "Mirandel" are read as the same tone mapping and written under the current
        // name, so loading and saving an old document updates it.
        EXPECT_EQ(json::encode(t).at("toneMapping"), "Quorin Pro");
    }
}

TEST(ColorSpaceTransform, JsonRefusals)
{
    const std::string base = R"("inputGamut":"Rec.709 / sRGB","inputTransfer":"sRGB","outputGamut":"Rec.709 / sRGB",
        "outputTransfer":"sRGB")";
    struct Case {
        std::string text;
        std::string message;
    };
    // An unknown tone mapping is named in the message, and letter case counts: "quorin pro" is
    // refused although encoding writes "Quorin Pro". A bad gamut mapping name and a number in
    // place of a boolean get the general corruption text. The last row lacks toneMapping, which
    // has no default when read.
    const Case cases[] = {
        {"{" + base + R"(,"toneMapping":"Filmic"})", "Unknown tone mapping: Filmic"},
        {"{" + base + R"(,"toneMapping":"quorin pro"})", "Unknown tone mapping: quorin pro"},
        {"{" + base + R"(,"toneMapping":"None","gamutMapping":"Clip"})", json::kCorruptedText},
        {"{" + base + R"(,"toneMapping":"None","forwardOOTF":1})", json::kCorruptedText},
        {"{" + base + "}", json::kMissingText},
    };
    for (const Case& c : cases) {
        try {
            read(c.text);
            ADD_FAILURE() << "read " << c.text;
        } catch (const json::DecodingError& error) {
            EXPECT_EQ(error.what(), c.message) << c.text;
        }
    }
}

TEST(CSTTransform, JsonKeepsIntegerCodes)
{
    const CSTTransform t{27, 28, 99, 1002};
    const json::Value value = json::encode(t);
    EXPECT_EQ(json::compact(value), R"({"inputGamut":27,"inputTransfer":28,"outputGamut":99,"outputTransfer":1002})");
    EXPECT_EQ(json::decode<CSTTransform>(value), t);
    // A fraction is refused instead of being cut to 27, and a missing member is an error instead
    // of a zero.
    EXPECT_THROW(json::decode<CSTTransform>(
                     json::parse(R"({"inputGamut":27.5,"inputTransfer":28,"outputGamut":99,"outputTransfer":1002})")),
                 json::DecodingError);
    EXPECT_THROW(json::decode<CSTTransform>(json::parse(R"({"inputGamut":27,"inputTransfer":28,"outputGamut":99})")),
                 json::DecodingError);
}

// --- scalar curves -----------------------------------------------------------------

TEST(ColorSpaceTransform, ToneCurveTableShape)
{
    // With no decrease between neighbours, 1.0 at index 255 means that the curve is flat from
    // there to its end.
    const auto& t = ColorSpaceTransform::davinciToneCurve;
    EXPECT_EQ(t.front(), 0.0);
    EXPECT_EQ(t[255], 1.0);
    EXPECT_EQ(t.back(), 1.0);
    for (size_t i = 1; i < t.size(); ++i)
        EXPECT_LE(t[i - 1], t[i]) << "at " << i;
}

TEST(ColorSpaceTransform, DavinciToneMap)
{
    // Traces the lookup by hand: 0.18 encodes to about 0.336, times 256 is 86.027, so the result
    // lies 2.7 percent of the way from entry 86 to entry 87.
    const double code = ColorEngine::encodeIntermediate(0.18);
    EXPECT_NEAR(code, 0.33604327238485526, 1e-12);
    const double a = code * 256;
    ASSERT_EQ(int(a), 86);
    const auto& t = ColorSpaceTransform::davinciToneCurve;
    EXPECT_NEAR(ColorSpaceTransform::davinciToneMap(0.18), t[86] + (a - 86) * (t[87] - t[86]), 1e-15);
    EXPECT_NEAR(ColorSpaceTransform::davinciToneMap(0.18), 0.165, 0.001);

    struct Case {
        double x;
        double expected;
    };
    // NaN and infinity have no valid conversion to an index, so they must be settled before the
    // table is touched: NaN goes to 0 like negatives, infinity to 1 like other large values.
    const Case cases[] = {
        {-0.5, 0.0}, {kNaN, 0.0}, {0.0, 0.0}, {100.0, 1.0}, {1e9, 1.0}, {std::numeric_limits<double>::infinity(), 1.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColorSpaceTransform::davinciToneMap(c.x), c.expected) << c.x;
}

TEST(ColorSpaceTransform, ScalarDisplayHelpers)
{
    // The OOTF is the Rec.709 OETF followed by a 2.4 power, with negative codes at 0.
    EXPECT_DOUBLE_EQ(ColorSpaceTransform::applyForwardOOTF(0.01), std::pow(0.045, 2.4));
    EXPECT_DOUBLE_EQ(ColorSpaceTransform::applyForwardOOTF(1.0), 1.0);
    // The OETF gives -0.9 here; without the floor at 0, its fractional power would be NaN.
    EXPECT_EQ(ColorSpaceTransform::applyForwardOOTF(-0.2), 0.0);

    // The inverse OETF undoes the OETF on both branches.
    for (const double x : {0.001, 0.0179, 0.018, 0.18, 0.9}) {
        // The samples 0.0179 and 0.018 fall on either side of the branch, with codes of about
        // 0.0806 and 0.0812, so the inverse has to pick its branch correctly within that narrow
        // gap.
        const double code = x < 0.018 ? 4.5 * x : 1.099 * std::pow(x, 0.45) - 0.099;
        EXPECT_NEAR(ResolveGamutLUT::inverseOETF(code), x, 1e-12) << x;
    }

    // The soft shoulder keeps the ratios, leaves values at the knee alone and never reaches 1.
    EXPECT_EQ(ColorEngine::compressHighlights({0.35, 0.2, 0.1}), RGB(0.35, 0.2, 0.1));
    for (const RGB rgb : {RGB(2, 1, 0.5), RGB(1e6, 0, 1e5), RGB(0.5, 0.5, 0.5)}) {
        const RGB out = ColorEngine::compressHighlights(rgb);
        const double m = std::max({out.x, out.y, out.z});
        EXPECT_LT(m, 1.0);
        EXPECT_GT(m, 0.35);
        // Ratios are compared by cross multiplication, so the zero channel of the second colour
        // needs no division.
        EXPECT_NEAR(out.y * rgb.x, out.x * rgb.y, 1e-12);
        EXPECT_NEAR(out.z * rgb.x, out.x * rgb.z, 1e-12);
    }
}

// --- evaluation ----------------------------------------------------------------------

TEST(CSTStep, CameraSpacesRoundTrip)
{
    // In neither direction is the output a gamma or sRGB display curve, and no tone mapping is
    // set. A display output would clamp, and the way back could not recover what was cut off.
    const ColorSpaceTransform cases[] = {
        cst(Gamut::sgamut3cine, Transfer::slog3, Gamut::davinci, Transfer::intermediate),
        cst(Gamut::arri4, Transfer::arri4, Gamut::rec2020, Transfer::linear),
        cst(Gamut::canon, Transfer::canon3, Gamut::mirandelWide, Transfer::mirandelIntermediate),
        cst(Gamut::ap0, Transfer::linear, Gamut::ap1, Transfer::acescct),
        cst(Gamut::panasonic, Transfer::vlog, Gamut::rec709, Transfer::rec709),
        cst(Gamut::red, Transfer::red, Gamut::arri3, Transfer::arri3),
        cst(Gamut::appleWide, Transfer::apple, Gamut::blackmagic, Transfer::blackmagic),
    };
    const RGB codes[] = {{0.1, 0.2, 0.3}, {0.4, 0.4, 0.4}, {0.6, 0.35, 0.5}, {0.9, 0.8, 0.7}};
    for (const ColorSpaceTransform& t : cases) {
        const ColorEngine::CSTStep there(t);
        const ColorEngine::CSTStep back(t.swapped());
        for (const RGB& code : codes)
            expectNear(back.apply(there.apply(code)), code, 1e-9,
                       std::string(gamut::name(t.inputGamut)) + " / " + transfer::name(t.inputTransfer));
    }
}

TEST(CSTStep, SceneOutputsKeepValuesOutsideTheUnitRange)
{
    // Tone mapping acts only on display outputs: a scene output sees neither shoulder nor clamp.
    const RGB input{2.5, -0.25, 0.5};
    for (const ToneMapping tone : {ToneMapping::none, ToneMapping::soft, ToneMapping::davinci}) {
        // Input and output space are the same, so with tone mapping and OOTF ignored the step must
        // return its input: 2.5 is not cut to 1, nor -0.25 raised to 0.
        const ColorEngine::CSTStep step(
            cst(Gamut::rec709, Transfer::linear, Gamut::rec709, Transfer::linear, tone, true));
        expectNear(step.apply(input), input, 1e-12, json::storedName(tone));
    }
}

TEST(CSTStep, MatrixAndDisplayTail)
{
    const TransferFunction& g24 = transfer::function(Transfer::gamma24);
    const RGB grey{0.18, 0.18, 0.18};
    struct Case {
        const char* what;
        ColorSpaceTransform transform;
        RGB input;
        RGB expected;
    };
    // Order matters in the soft row: clamping (2.0, 1.0, 0.5) first would make red and green
    // equal, while the shoulder keeps red at twice green. In the OOTF rows absent and false give
    // the same result, and true changes the linear value before it is encoded. The last row
    // decodes 1.5 and -0.5 without limits, since a linear output is no display.
    const Case cases[] = {
        {"clamps negatives and overs",
         cst(Gamut::rec709, Transfer::linear, Gamut::rec709, Transfer::gamma24),
         {2.0, -1.0, 1.0},
         {1.0, 0.0, 1.0}},
        // The matrix spreads a NaN over all channels; the clamp turns them into 0.
        {"clamps NaN",
         cst(Gamut::rec709, Transfer::linear, Gamut::rec709, Transfer::gamma24),
         {kNaN, 0.5, 0.5},
         {0.0, 0.0, 0.0}},
        {"absent OOTF is no OOTF", cst(Gamut::rec709, Transfer::linear, Gamut::rec709, Transfer::gamma24), grey,
         g24.encode(grey)},
        {"false OOTF is no OOTF",
         cst(Gamut::rec709, Transfer::linear, Gamut::rec709, Transfer::gamma24, ToneMapping::none, false), grey,
         g24.encode(grey)},
        {"forward OOTF",
         cst(Gamut::rec709, Transfer::linear, Gamut::rec709, Transfer::gamma24, ToneMapping::none, true), grey,
         g24.encode(RGB::splat(ColorSpaceTransform::applyForwardOOTF(0.18)))},
        {"soft shoulder before the clamp",
         cst(Gamut::rec709, Transfer::linear, Gamut::rec709, Transfer::gamma24, ToneMapping::soft),
         {2.0, 1.0, 0.5},
         g24.encode(ColorEngine::compressHighlights({2.0, 1.0, 0.5}))},
        {"scene output",
         cst(Gamut::rec709, Transfer::gamma24, Gamut::rec709, Transfer::linear),
         {0.5, 1.5, -0.5},
         g24.decode(RGB{0.5, 1.5, -0.5})},
    };
    for (const Case& c : cases)
        expectNear(ColorEngine::CSTStep(c.transform).apply(c.input), c.expected, 1e-12, c.what);
}

TEST(CSTStep, ToneCurvePath)
{
    // Neutral DaVinci Intermediate grey through the tone curve to a Rec.709 display.
    const double code = ColorEngine::encodeIntermediate(0.18);
    // This code decodes to 0.18 in the three channels and the matrices keep neutrals neutral, so
    // one scalar tone map value predicts the whole colour.
    const RGB grey = RGB::splat(code);
    const TransferFunction& g24 = transfer::function(Transfer::gamma24);
    const double mapped = ColorSpaceTransform::davinciToneMap(0.18);

    const ColorSpaceTransform plain =
        cst(Gamut::davinci, Transfer::intermediate, Gamut::rec709, Transfer::gamma24, ToneMapping::davinci);
    expectNear(ColorEngine::CSTStep(plain).apply(grey), RGB::splat(g24.encode(mapped)), 1e-9, "no OOTF");

    ColorSpaceTransform withOOTF = plain;
    withOOTF.forwardOOTF = true;
    // The OOTF acts on the result of the tone curve and before the display encoding; the nesting
    // of the expected value follows that order.
    expectNear(ColorEngine::CSTStep(withOOTF).apply(grey),
               RGB::splat(g24.encode(ColorSpaceTransform::applyForwardOOTF(mapped))), 1e-9, "OOTF");

    // Gamut mapping without a LUT, and a P3 display, both take the tone curve.
    ColorSpaceTransform mapped709 = plain;
    mapped709.gamutMapping = GamutMapping::saturationCompression;
    // Saturation compression asks for the table, but with a null pointer the step falls back to
    // the tone curve and gives the same grey as plain.
    EXPECT_FALSE(ColorEngine::CSTStep(mapped709, nullptr).usesGamutLUT());
    expectNear(ColorEngine::CSTStep(mapped709, nullptr).apply(grey), RGB::splat(g24.encode(mapped)), 1e-9, "no LUT");
    ColorSpaceTransform p3 = plain;
    p3.outputGamut = Gamut::p3;
    expectNear(ColorEngine::CSTStep(p3).apply(grey), RGB::splat(g24.encode(mapped)), 1e-9, "P3");

    // Highlights far above 1 reach the top of the curve and stay there.
    expectNear(ColorEngine::CSTStep(plain).apply(RGB::splat(1.5)), RGB::splat(1.0), 1e-9, "over");
}

TEST(CSTStep, GamutLUTPath)
{
    // A table whose every point is (0.5, 0.25, 1.0) shows the steps after the sample.
    ResolveGamutLUT::Table lut(ResolveGamutLUT::valueCount);
    // Table points are consecutive RGB triples. As they are identical, interpolating between them
    // returns the same colour whatever the input is.
    for (size_t i = 0; i < lut.size(); i += 3)
        lut[i] = 0.5f, lut[i + 1] = 0.25f, lut[i + 2] = 1.0f;
    const TransferFunction& g24 = transfer::function(Transfer::gamma24);
    const RGB input{0.3, 0.6, 0.9};

    ColorSpaceTransform t = cst(Gamut::sgamut3cine, Transfer::slog3, Gamut::rec709, Transfer::gamma24,
                                ToneMapping::davinci, true, GamutMapping::saturationCompression);
    const ColorEngine::CSTStep withOOTF(t, &lut);
    ASSERT_TRUE(withOOTF.usesGamutLUT());
    // With the OOTF the sample is raised to the power 2.4 and then encoded with gamma 2.4, which
    // cancel: 0.5 and 0.25 come out about as stored.
    expectNear(withOOTF.apply(input), g24.encode(RGB{std::pow(0.5, 2.4), std::pow(0.25, 2.4), 1.0}), 1e-12, "OOTF");

    t.forwardOOTF = std::nullopt;
    const ColorEngine::CSTStep withoutOOTF(t, &lut);
    // Without the OOTF the sample goes through the inverse Rec.709 OETF instead: 0.5 becomes about
    // 0.26 in linear light and about 0.57 after the gamma 2.4 encoding.
    expectNear(withoutOOTF.apply(input),
               g24.encode(RGB{ResolveGamutLUT::inverseOETF(0.5), ResolveGamutLUT::inverseOETF(0.25), 1.0}), 1e-12,
               "inverse OETF");
}

TEST(CSTStep, PreparedMatrices)
{
    const ColorSpaceTransform t = cst(Gamut::sgamut3cine, Transfer::slog3, Gamut::rec709, Transfer::gamma24);
    const ColorEngine::CSTStep step(t);
    EXPECT_EQ(step.transform(), t);
    EXPECT_EQ(step.input().transfer, Transfer::slog3);
    EXPECT_EQ(step.output().transfer, Transfer::gamma24);
    // White stays white through every matrix: all gamuts share the D65 white.
    for (const Mat3* m : {&step.matrix(), &step.toDaVinci(), &step.fromDaVinci()})
        expectNear(*m * RGB::splat(1.0), RGB::splat(1.0), 1e-12, "white");
    // The right-hand matrix acts first, from input to DaVinci, and the left one goes on to the
    // output. The direct matrix must equal this product, so a detour through DaVinci changes no
    // colour.
    const Mat3 product = step.fromDaVinci() * step.toDaVinci();
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(product(r, c), step.matrix()(r, c), 1e-12);
}

} // namespace
