/*
 * Pins the transfer formulas to numbers worked out elsewhere, then checks that encode and decode
 * undo each other. Tables near the top name each curve by its stored name, which is resolved to a
 * Transfer before use; one lists decoded values, another the branch switches that the round-trip
 * tests share. Curves whose branches do not meet are kept out of that second table and held to
 * measured gaps instead. The remaining tests cover edge and non-finite input, the smoothstep
 * helper, per-transfer properties and the JSON names, including old names that can be read but are
 * no longer written.
 */
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/model/Gamut.hpp"
#include "core/model/Smoothstep.hpp"
#include "core/model/Transfer.hpp"
#include "core/model/TransferFormulas.hpp"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Throws on an unknown name, so a misspelt table row fails its test instead of being skipped. Only
// current names work here, as fromName does not accept the legacy ones.
Transfer named(const std::string& name)
{
    const auto t = transfer::fromName(name);
    if (!t)
        throw std::invalid_argument("no transfer " + name);
    return *t;
}

// Full-range code of a legal-range normalised value N.
double fullCode(double n) { return (876.0 * n + 64.0) / 1023.0; }

// The tolerance is absolute for expected values up to 1 and relative above. With 1e-14, ACEScct at
// code 1.1 (about 750.65) may be off by 7.5e-12, while its value at code 0.1 (about 0.0026) may be
// off by 1e-14.
void expectClose(double actual, double expected, double relative, const std::string& where)
{
    EXPECT_NEAR(actual, expected, relative * std::max(1.0, std::fabs(expected))) << where;
}

// One curve's worked values. The name has to be one that named() accepts.
struct DecodeCase {
    const char* transfer;
    std::vector<std::pair<double, double>> codeToLinear;
};

// Worked out from the formulas independently of the implementation (toe, shoulder, outside [0, 1]).
const std::vector<DecodeCase> kDecodeTable = {
    {"ACEScct",
     {{-0.05, -0.011660603603856},
      {0.02, -0.0050193871801160065},
      {0.1, 0.002570574447015414},
      {0.5, 0.5140569133280329},
      {0.95, 121.4315923379779},
      {1.1, 750.6517796808758}}},
    {"Apple Log",
     {{-0.05, -0.05641088},
      {0.02, -0.035845175053022815},
      {0.1, -0.010424565733355304},
      {0.5, 0.1989138869253692},
      {0.95, 7.9978975628156554},
      {1.1, 27.00456668190409}}},
    {"ARRI LogC3 (EI 800)",
     {{-0.05, -0.026605472967245476},
      {0.02, -0.013564396370482082},
      {0.1, 0.0013396911686760797},
      {0.5, 0.513383396023284},
      {0.95, 34.5679024369212},
      {1.1, 139.8243026794663}}},
    {"ARRI LogC4",
     {{-0.05, -0.023736856550440763},
      {0.02, -0.01552371034468367},
      {0.1, 0.002274728220414109},
      {0.5, 2.2049630828737086},
      {0.95, 275.1703355152725},
      {1.1, 1369.3539767713073}}},
    {"Blackmagic Film Gen 5",
     {{-0.05, -0.0171985189284998},
      {0.02, -0.008748092801131147},
      {0.1, 0.0009095370587187407},
      {0.5, 0.7025395993526612},
      {0.95, 125.37950942828576},
      {1.1, 704.1082547365725}}},
    {"Canon C-Log",
     {{-0.05, -0.14124462849311262},
      {0.02, -0.06950147822863302},
      {0.1, -0.013403662648425163},
      {0.5, 0.5629975436455348},
      {0.95, 6.412395235162909},
      {1.1, 13.855207667597352}}},
    {"Canon C-Log 2",
     {{-0.05, -0.03338266404055732},
      {0.02, -0.011526593247775413},
      {0.1, 0.0008088120814240879},
      {0.5, 0.5467579971193763},
      {0.95, 40.84389258016551},
      {1.1, 170.8819974638126}}},
    {"Canon C-Log 3",
     {{-0.05, -0.13678239022238312},
      {0.02, -0.06448437520958279},
      {0.1, -0.012717006968970225},
      {0.5, 0.6453082230644696},
      {0.95, 11.894380640238486},
      {1.1, 30.56646872207888}}},
    {"DaVinci Intermediate",
     {{-0.05, -0.004787314665515758},
      {0.02, 0.0019149258662063031},
      {0.1, 0.012614733812901985},
      {0.5, 0.8764166757579556},
      {0.95, 62.31867783253866},
      {1.1, 257.48043456526455}}},
    {"DJI D-Log",
     {{-0.05, -0.023717842323651452},
      {0.02, -0.012099585062240662},
      {0.1, 0.0011784232365145242},
      {0.5, 0.46253401767077607},
      {0.95, 26.81458621204833},
      {1.1, 103.02102565183918}}},
    {"Fujifilm F-Log",
     {{-0.05, -0.016354170637473124},
      {0.02, -0.00834101165674237},
      {0.1, 0.0008168843212356387},
      {0.5, 0.2415334950296001},
      {0.95, 5.2088678293886845},
      {1.1, 14.217819380468583}}},
    {"Fujifilm F-Log 2",
     {{-0.05, -0.016235539881363184},
      {0.02, -0.00828050718106484},
      {0.1, 0.0008109587621332719},
      {0.5, 0.521556540486029},
      {0.95, 36.425246374714014},
      {1.1, 148.9536259848336}}},
    {"GoPro GP Log 2",
     {{-0.05, -0.0015913459549006792},
      {0.02, 0.0007934259609439952},
      {0.1, 0.0052081809931508825},
      {0.5, 0.13658428173878873},
      {0.95, 2.5273946802440888},
      {1.1, 6.607110849075026}}},
    {"Leica L-Log",
     {{-0.05, -0.0175},
      {0.02, -0.008749999999999999},
      {0.1, 0.0012500000000000011},
      {0.5, 0.31901221761656345},
      {0.95, 15.208991406032025},
      {1.1, 54.68122640240337}}},
    {"Panasonic V-Log",
     {{-0.05, -0.03125},
      {0.02, -0.01875},
      {0.1, -0.004464285714285713},
      {0.5, 0.3833488981626514},
      {0.95, 28.607966137706466},
      {1.1, 119.58309674327775}}},
    {"RED Log3G10",
     {{-0.05, -0.01329105425632047},
      {0.02, -0.008538682008868892},
      {0.1, 0.001487011795499614},
      {0.5, 1.0707159677531168},
      {0.95, 110.3108991530862},
      {1.1, 514.6003362100394}}},
    {"Sony S-Log2",
     {{-0.05, -0.04106063357949339},
      {0.02, -0.020270633579493397},
      {0.1, 0.003619929299073656},
      {0.5, 0.5696886363914269},
      {0.95, 10.070921614338557},
      {1.1, 25.653753149481933}}},
    {"Gamma 2.2",
     {{-0.05, -0.0013732006791326466},
      {0.02, 0.0001829220207709304},
      {0.1, 0.00630957344480193},
      {0.5, 0.217637640824031},
      {0.95, 0.893288887972507},
      {1.1, 1.2332863005546628}}},
    {"Gamma 2.6",
     {{-0.05, -0.0004143067521674983},
      {0.02, 3.825409999160147e-05},
      {0.1, 0.00251188643150958},
      {0.5, 0.16493848884661177},
      {0.95, 0.8751477362853818},
      {1.1, 1.2812119520353595}}},
    {"sRGB",
     {{-0.05, -0.0038699690402476785},
      {0.02, 0.0015479876160990713},
      {0.1, 0.010022825574869039},
      {0.5, 0.21404114048223255},
      {0.95, 0.8900054069935289},
      {1.1, 1.2427702804997036}}},
    {"Gamma 2.4",
     {{-0.05, -0.0007542720420681457},
      {0.02, 8.365116420730189e-05},
      {0.1, 0.003981071705534974},
      {0.5, 0.18946457081379978},
      {0.95, 0.8841717865652724},
      {1.1, 1.2570207430874427}}},
    {"Sony S-Log3",
     {{-0.05, -0.02157434906432894},
      {0.02, -0.011003434685289628},
      {0.1, 0.0010776103193267297},
      {0.5, 0.4152633917647167},
      {0.95, 24.48506796212528},
      {1.1, 94.58877925753886}}},
    {"Nikon N-Log",
     {{-0.05, -0.007987300485662267},
      {0.02, -0.0074688127689176145},
      {0.1, -0.0036015961147018646},
      {0.5, 0.4883774706661871},
      {0.95, 10.510064620350068},
      {1.1, 29.234026832913788}}},
    {"Linear", {{-0.05, -0.05}, {0.02, 0.02}, {0.1, 0.1}, {0.5, 0.5}, {0.95, 0.95}, {1.1, 1.1}}},
    {"Insta360 I-Log",
     {{-0.05, -0.024325070947995246},
      {0.02, -0.012210934908656506},
      {0.1, 0.00163379199344491},
      {0.5, 0.350793243224705},
      {0.95, 14.581019102568119},
      {1.1, 50.073503648078876}}},
    {"Rec.709",
     {{-0.05, -0.011111111111111112},
      {0.02, 0.0044444444444444444},
      {0.1, 0.022488867044468785},
      {0.5, 0.2597194371011775},
      {0.95, 0.9017251634843391},
      {1.1, 1.2134615584314472}}},
};

// Each value is checked twice, against the bare formula and through the catalog, so a wrong
// formula can be told from a wrong dispatch. SiblingCurvesAreIdentical carries the results over to
// curves that share a formula and have no row of their own.
TEST(TransferFormulas, DecodeMatchesWorkedValues)
{
    for (const auto& row : kDecodeTable) {
        const Transfer t = named(row.transfer);
        for (const auto& [code, linear] : row.codeToLinear) {
            const std::string where = std::string(row.transfer) + " at code " + std::to_string(code);
            expectClose(ColorEngine::decodeAnalytic(code, t), linear, 1e-14, where);
            expectClose(ColorEngine::decode(code, t), linear, 1e-14, where + " through the catalog");
        }
    }
}

// Published 18 % grey code values of the camera curves (some published as whole 10-bit codes).
TEST(TransferFormulas, MidGreyLandsOnPublishedCodes)
{
    // The tolerance used below is half a 10-bit code, about 0.00049, which is the most that
    // rounding to a whole code can hide. A tighter one could reject entries such as 400/1023
    // although the curve is right.
    const std::vector<std::pair<const char*, double>> grey = {
        {"ACEScct", 0.4135884},
        {"ARRI LogC3 (EI 800)", 400.0 / 1023.0},
        {"ARRI LogC4", 0.2783958},
        {"Sony S-Log3", 420.0 / 1023.0},
        {"Panasonic V-Log", 0.4233114},
        {"RED Log3G10", 1.0 / 3.0},
        {"DaVinci Intermediate", 0.336043},
        {"Fujifilm F-Log", 470.0 / 1023.0},
        {"Fujifilm F-Log 2", 400.0 / 1023.0},
        {"Blackmagic Film Gen 5", 0.3835616},
    };
    for (const auto& [name, code] : grey)
        EXPECT_NEAR(ColorEngine::encodeAnalytic(0.18, named(name)), code, 0.5 / 1023.0) << name;
}

// Where a curve changes formula, listed separately for each direction because the decoder compares
// codes and the encoder compares linear values. The two need not describe exactly the same point.
struct Breaks {
    const char* transfer;
    std::vector<double> codes;   // where decode switches branch
    std::vector<double> linears; // where encode switches branch
};

// Legal-range constants go through fullCode: C-Log's 0.0730597 becomes (876 * 0.0730597 + 64) /
// 1023, about 0.1251. Empty lists leave the seam test nothing to visit, but the curve is still
// swept by EncodeInvertsDecode. N-Log and D-Log have no row because they cannot meet the limits
// used here; RoundTripExceptionsStayWithinTheirKnownGaps handles them.
const std::vector<Breaks> kBreaks = {
    {"ACEScct", {0.155251141552511}, {0.0078125}},
    {"Apple Log", {0.20855531595464202}, {0.01}},
    {"Apple Log 2", {0.20855531595464202}, {0.01}},
    {"ARRI LogC3 (EI 800)", {0.149657834105}, {0.010591}},
    {"ARRI LogC4", {}, {}},
    {"Blackmagic Film Gen 5", {0.13388378308667}, {0.005}},
    {"Canon C-Log", {fullCode(0.0730597)}, {0.0}},
    {"Canon C-Log 2", {fullCode(0.035388128)}, {0.0}},
    {"Canon C-Log 3", {fullCode(0.04076162), fullCode(0.105357102)}, {-0.014, 0.014}},
    {"DaVinci Intermediate", {0.02740668}, {0.00262409}},
    {"Quorin Intermediate", {0.02740668}, {0.00262409}},
    {"Fujifilm F-Log", {0.100537775223865}, {0.00089}},
    {"Fujifilm F-Log 2", {0.100686685370811}, {0.000889}},
    {"Fujifilm F-Log 2 C", {0.100686685370811}, {0.000889}},
    {"GoPro GP Log 2", {}, {}},
    {"Leica L-Log", {0.138}, {0.006}},
    {"Panasonic V-Log", {0.181}, {0.01}},
    {"RED Log3G10", {}, {}},
    {"Sony S-Log2", {fullCode(0.030001222851889303)}, {0.0}},
    {"Gamma 2.2", {}, {}},
    {"Gamma 2.6", {}, {}},
    {"sRGB", {0.04045}, {0.0031308}},
    {"Gamma 2.4", {}, {}},
    {"Sony S-Log3", {0.16736099187966763}, {0.01125}},
    {"Linear", {}, {}},
    {"Insta360 I-Log", {0.154402}, {0.01104854}},
    {"Rec.709", {0.08124285829863}, {0.018053968510807}},
};

TEST(TransferFormulas, EncodeInvertsDecode)
{
    for (const auto& breaks : kBreaks) {
        const Transfer t = named(breaks.transfer);
        // Only the worst error of each curve is kept, so a broken curve gives one message with the
        // code to look at rather than thousands.
        double worst = 0.0;
        double worstCode = 0.0;
        // 80001 codes from 0.1 to 0.9, spaced 1e-5 apart.
        for (int j = 0; j <= 80000; ++j) {
            const double code = 0.1 + 0.8 * j / 80000.0;
            const double error = std::fabs(ColorEngine::encodeAnalytic(ColorEngine::decodeAnalytic(code, t), t) - code);
            if (error > worst)
                worst = error, worstCode = code;
        }
        EXPECT_LE(worst, 1e-12) << breaks.transfer << ": worst at code " << worstCode;
    }
    // Linear has no arithmetic to round, so it must return the very same number, also below 0 and
    // above 1.
    for (const double code : {-0.3, 0.0, 0.37, 1.0, 1.7})
        EXPECT_EQ(ColorEngine::encodeAnalytic(ColorEngine::decodeAnalytic(code, Transfer::linear), Transfer::linear),
                  code);
}

// Where a curve switches branch, the two formulas meet only to their constants' precision, so a
// code within a hair of the switch may come back a little off, never more than that.
TEST(TransferFormulas, BranchSeamsRoundTripClosely)
{
    for (const auto& breaks : kBreaks) {
        const Transfer t = named(breaks.transfer);
        // Both lists end up as codes. For sRGB the decoder's switch is 0.04045, while the
        // encoder's 0.0031308 becomes 12.92 * 0.0031308 = 0.04044994, so the two seams lie about
        // 6e-8 apart and each is probed.
        std::vector<double> switches = breaks.codes;
        for (const double linear : breaks.linears)
            switches.push_back(ColorEngine::encodeAnalytic(linear, t));
        for (const double at : switches) {
            // Tries the switch itself and both sides of it, close enough that decode and encode
            // may choose different branches for the same colour.
            for (const double offset : {-1e-6, -1e-9, 0.0, 1e-9, 1e-6}) {
                const double code = at + offset;
                // Exact comparison of doubles works because adding an offset of 0.0 leaves the
                // literal from kBreaks unchanged. Only that single code is skipped; its neighbours
                // 1e-9 away are still checked.
                if (t == Transfer::fuji && code == 0.100537775223865)
                    continue; // see EdgeValues
                const double back = ColorEngine::encodeAnalytic(ColorEngine::decodeAnalytic(code, t), t);
                EXPECT_NEAR(back, code, 1e-7) << breaks.transfer << " at code " << code;
            }
        }
    }
}

// N-Log decodes by code 452/1023 but encodes by linear 0.328, and the two do not meet: codes from
// about 0.4415 up to 452/1023 come back high. D-Log's branches miss each other just above 0.14.
TEST(TransferFormulas, RoundTripExceptionsStayWithinTheirKnownGaps)
{
    // A range of codes where the round trip is known to miss, with the largest error allowed
    // inside it.
    struct Gap {
        Transfer transfer;
        double from;
        double to;
        double largest;
    };
    for (const Gap gap :
         {Gap{Transfer::nlog, 0.4415, 452.0 / 1023.0, 1.34e-4}, Gap{Transfer::dji, 0.14, 0.1400009, 8.7e-7}}) {
        const auto error = [&](double code) {
            return std::fabs(
                ColorEngine::encodeAnalytic(ColorEngine::decodeAnalytic(code, gap.transfer), gap.transfer) - code);
        };
        double worstInside = 0.0;
        // The end of the range is left out on purpose: at 452/1023 itself N-Log already decodes
        // with its other branch.
        for (int j = 0; j < 1000; ++j)
            worstInside = std::max(worstInside, error(gap.from + (gap.to - gap.from) * j / 1000.0));
        double worstOutside = 0.0;
        for (int j = 0; j <= 80000; ++j) {
            const double code = 0.1 + 0.8 * j / 80000.0;
            // A margin of 1e-5 on both sides keeps codes at the edge of the gap from being judged
            // by the strict limit meant for the rest of the curve.
            if (code < gap.from - 1e-5 || code > gap.to + 1e-5)
                worstOutside = std::max(worstOutside, error(code));
        }
        EXPECT_LE(worstOutside, 1e-12) << transfer::name(gap.transfer);
        EXPECT_LE(worstInside, gap.largest) << transfer::name(gap.transfer);
        // The error must also reach a quarter of its limit, 3.35e-5 for N-Log. If a change to the
        // formulas closes the gap, this line fails and shows that the exception is out of date.
        EXPECT_GT(worstInside, gap.largest / 4) << transfer::name(gap.transfer) << ": the gap is expected";
    }
    // Just below code 452/1023 the cubic branch already gives more than the encoder's switch 0.328.
    EXPECT_NEAR(ColorEngine::decodeAnalytic(std::nextafter(452.0 / 1023.0, 0.0), Transfer::nlog), 0.32876, 1e-5);
}

// Siblings share a curve but can differ in gamut: apple goes with rec2020 and apple2 with
// appleWide, as KindsAndNativeGamuts checks. Equality is exact, so changing one of a pair without
// the other fails.
TEST(TransferFormulas, SiblingCurvesAreIdentical)
{
    const std::vector<std::pair<Transfer, Transfer>> siblings = {
        {Transfer::intermediate, Transfer::mirandelIntermediate},
        {Transfer::apple, Transfer::apple2},
        {Transfer::fuji2, Transfer::fuji2c},
    };
    for (const auto& [a, b] : siblings) {
        for (int j = -200; j <= 1200; ++j) {
            // The same number serves as a code for decode and as a linear value for encode, from
            // -0.2 to 1.2, which takes in values outside the nominal range for both.
            const double v = j / 1000.0;
            EXPECT_EQ(ColorEngine::decode(v, a), ColorEngine::decode(v, b)) << transfer::name(b) << " at " << v;
            EXPECT_EQ(ColorEngine::encode(v, a), ColorEngine::encode(v, b)) << transfer::name(b) << " at " << v;
        }
    }
}

TEST(TransferFormulas, EdgeValues)
{
    struct Case {
        const char* what;
        double actual;
        double expected;
    };
    // Which side owns the switch value differs by curve. sRGB and ACEScct encode it with the
    // linear part, and D-Log decodes 0.14 with the linear part, (0.14 - 0.0929) / 6.025, but
    // S-Log3 encodes 0.01125 with the log part. Apple Log and GP Log 2 turn NaN and values under
    // their range into code 0. Apple Log's decode is flat below code 0: -0.1 gives the same
    // -0.05641088 as -0.05 does in kDecodeTable.
    const Case cases[] = {
        {"Gamma 2.4 decode of -0.5 mirrors", ColorEngine::decode(-0.5, Transfer::gamma24), -std::pow(0.5, 2.4)},
        {"Gamma 2.2 encode of -0.25 mirrors", ColorEngine::encode(-0.25, Transfer::gamma22),
         -std::pow(0.25, 0.45454545454545453)},
        {"sRGB decode of -0.02 is linear", ColorEngine::decode(-0.02, Transfer::srgb), -0.02 / 12.92},
        {"sRGB encode at its switch", ColorEngine::encode(0.0031308, Transfer::srgb), 12.92 * 0.0031308},
        {"Apple Log encode below its toe", ColorEngine::encode(-0.1, Transfer::apple), 0.0},
        {"Apple Log encode of NaN", ColorEngine::encode(kNaN, Transfer::apple), 0.0},
        {"Apple Log decode below code 0", ColorEngine::decode(-0.1, Transfer::apple), -0.05641088},
        {"GP Log 2 encode of a negative", ColorEngine::encode(-0.3, Transfer::gp2), 0.0},
        {"GP Log 2 encode of NaN", ColorEngine::encode(kNaN, Transfer::gp2), 0.0},
        {"GP Log 2 decode of 0", ColorEngine::decode(0.0, Transfer::gp2), 0.0},
        {"ACEScct encode at its switch is linear", ColorEngine::encode(0.0078125, Transfer::acescct),
         10.5402377416545 * 0.0078125 + 0.0729055341958355},
        {"Log3G10 decode of code 0", ColorEngine::decode(0.0, Transfer::red), -0.01},
        {"Log3G10 encode below its switch", ColorEngine::encode(-0.02, Transfer::red), -0.01 * 15.1927},
        {"D-Log decode at 0.14 is linear", ColorEngine::decode(0.14, Transfer::dji), (0.14 - 0.0929) / 6.025},
        {"S-Log3 encode of 0.01125", ColorEngine::encode(0.01125, Transfer::slog3),
         (261.5 * std::log10(0.02125 / 0.19) + 420.0) / 1023.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(c.actual, c.expected) << c.what;

    // expm1 keeps the precision that e^y - 1 loses for tiny codes.
    const double tiny = 6.396929655216146e-12 / 599.0 * 3.4822022531844965;
    // The exponent y is about 6.4e-12 here, so e^y - 1 is y itself to within a few parts in 1e12.
    // Subtracting 1 from a rounded e^y would leave an error of roughly 1e-5 relative, far outside
    // the 1e-9 allowed.
    EXPECT_NEAR(ColorEngine::decode(1e-12, Transfer::gp2), tiny, 1e-9 * tiny);
    // F-Log's log branch gives a hair under 0.00089 at its own switch code, which the encoder sends
    // down its linear branch: that one code comes back about 1e-4 high, as the formulas stand.
    EXPECT_NEAR(ColorEngine::encode(ColorEngine::decode(0.100537775223865, Transfer::fuji), Transfer::fuji),
                8.735631 * 0.00089 + 0.092864, 1e-12);
}

// Apple Log and GP Log 2 are absent from the list because their encoders return 0 for NaN, as
// EdgeValues shows. For the curves listed, bad input stays visible in the output instead of
// turning into a plausible colour.
TEST(TransferFormulas, NonFiniteValuesPassThroughTheArithmetic)
{
    for (const Transfer t : {Transfer::srgb, Transfer::slog3, Transfer::gamma24, Transfer::linear, Transfer::acescct}) {
        // NaN compares unequal even to itself, so an equality check could not pass.
        EXPECT_TRUE(std::isnan(ColorEngine::decode(kNaN, t))) << transfer::name(t);
        EXPECT_TRUE(std::isnan(ColorEngine::encode(kNaN, t))) << transfer::name(t);
        EXPECT_EQ(ColorEngine::decode(kInf, t), kInf) << transfer::name(t);
        EXPECT_EQ(ColorEngine::encode(kInf, t), kInf) << transfer::name(t);
    }
}

// These helpers give direct access to a single curve without naming a Transfer. They must match
// the general formulas bit for bit, so a constant or switch changed in one place only is caught
// here.
TEST(TransferFormulas, HelpersEqualTheirTransfers)
{
    for (int j = -100; j <= 1100; ++j) {
        const double v = j / 1000.0;
        EXPECT_EQ(ColorEngine::decodeIntermediate(v), ColorEngine::decodeAnalytic(v, Transfer::intermediate));
        EXPECT_EQ(ColorEngine::encodeSRGB(v), ColorEngine::encodeAnalytic(v, Transfer::srgb));
        EXPECT_EQ(ColorEngine::encodeSLog3(v), ColorEngine::encodeAnalytic(v, Transfer::slog3));
    }
    // Tests the D-Log 2 top formula and its inverse as a pair on their own. At code 0.3 the
    // catalog would use the table, yet the formula must still be invertible there, giving about
    // 0.17 and coming back.
    for (const double code : {0.3, 1.0, 1.2})
        EXPECT_NEAR(ColorEngine::dlog2TopInverse(ColorEngine::dlog2Top(code)), code, 1e-12);
    EXPECT_DOUBLE_EQ(ColorEngine::dlog2Top(1.2), std::exp2(16.315461 * 1.2 - 7.414767) - 0.00375);
}

TEST(TransferFormulas, SampledCurvesHaveNoFormula)
{
    // The bare formula functions refuse the two table curves rather than return an approximation.
    // Callers that may meet either kind have to go through ColorEngine::decode and encode.
    for (const Transfer t : {Transfer::dlog2, Transfer::dlogM}) {
        EXPECT_THROW(ColorEngine::decodeAnalytic(0.5, t), std::invalid_argument);
        EXPECT_THROW(ColorEngine::encodeAnalytic(0.5, t), std::invalid_argument);
    }
}

// The ratio r = (x - edge0) / (edge1 - edge0) is limited to 0..1 and eased as r * r * (3 - 2r).
// For x = 0.25 between 0 and 1 that is 0.0625 * 2.5 = 0.15625.
TEST(Smoothstep, ClampsAndEases)
{
    struct Case {
        double edge0, edge1, x, expected;
    };
    // With edges 1 and 0, x = 0.25 has the ratio -0.75 / -1 = 0.75, which eases to 0.5625 * 1.5 =
    // 0.84375. Equal edges turn the curve into a step: 0 at the edge and 1 beyond it, since the
    // division then gives NaN or infinity.
    const Case cases[] = {
        {0, 1, 0.5, 0.5},   {0, 1, 0.25, 0.15625}, {0, 1, -1, 0},
        {0, 1, 2, 1},       {1, 0, 0.25, 0.84375}, // reversed edges fall
        {0, 1, kNaN, 0},                           // a NaN ratio counts as 0
        {0.5, 0.5, 0.5, 0},                        // 0/0
        {0.5, 0.5, 0.7, 1},                        // x/0 past the edge
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ColorEngine::smooth(c.edge0, c.edge1, c.x), c.expected)
            << c.edge0 << " " << c.edge1 << " " << c.x;
}

TEST(TransferProperties, KindsAndNativeGamuts)
{
    const auto all = transfer::allCases();
    // A transfer added to or removed from the enumeration stops the test here, before the loop
    // applies rules that were written for the present set.
    ASSERT_EQ(all.size(), 31u);
    EXPECT_EQ(all.front(), Transfer::acescct);
    EXPECT_EQ(all.back(), Transfer::rec709);
    for (const Transfer t : all) {
        // Only these four count as display gammas. Linear and Rec.709 do not, although neither is
        // a camera log curve.
        const bool display =
            t == Transfer::gamma22 || t == Transfer::gamma26 || t == Transfer::srgb || t == Transfer::gamma24;
        EXPECT_EQ(transfer::displayGamma(t), display) << transfer::name(t);
        EXPECT_EQ(transfer::isAnalytic(t), t != Transfer::dlog2 && t != Transfer::dlogM) << transfer::name(t);
        // GP Log 2 and linear have no native gamut, so callers must be ready for an empty result.
        // The display curves do have one.
        EXPECT_EQ(transfer::nativeGamut(t).has_value(), t != Transfer::gp2 && t != Transfer::linear)
            << transfer::name(t);
    }
    // Spot checks of pairs that are easy to mix up: S-Log2 and S-Log3 belong to different gamuts,
    // and so do the two intermediates and the two DJI table curves.
    const std::vector<std::pair<Transfer, Gamut>> native = {
        {Transfer::acescct, Gamut::ap1},
        {Transfer::apple, Gamut::rec2020},
        {Transfer::apple2, Gamut::appleWide},
        {Transfer::fuji2c, Gamut::fuji},
        {Transfer::slog2, Gamut::sony},
        {Transfer::slog3, Gamut::sgamut3cine},
        {Transfer::dlog2, Gamut::dji2},
        {Transfer::dlogM, Gamut::djiM},
        {Transfer::mirandelIntermediate, Gamut::mirandelWide},
        {Transfer::intermediate, Gamut::davinci},
        {Transfer::canon3, Gamut::canon},
        {Transfer::vlog, Gamut::panasonic},
    };
    for (const auto& [t, g] : native)
        EXPECT_EQ(transfer::nativeGamut(t), g) << transfer::name(t);
}

// Every transfer must survive both ways of being named, through JSON and through fromName, so no
// two may share a name.
TEST(TransferJson, StoredAndLegacyNames)
{
    for (const Transfer t : transfer::allCases()) {
        EXPECT_EQ(json::decode<Transfer>(json::encode(t)), t) << transfer::name(t);
        EXPECT_EQ(transfer::fromName(transfer::name(t)), t);
    }
    // Old names are accepted in one direction only. Stored data holding "Rec.709 / Gamma 2.4"
    // reads as gamma24 and is written back as "Gamma 2.4", so the old spelling disappears with the
    // next save.
    const std::vector<std::pair<const char*, Transfer>> legacy = {
        {"Rec.709 / Gamma 2.4", Transfer::gamma24},
        {"Mirandel Intermediate", Transfer::mirandelIntermediate},
    };
    for (const auto& [name, t] : legacy) {
        const Transfer read = json::decode<Transfer>(json::Value(name));
        EXPECT_EQ(read, t) << name;
        EXPECT_NE(json::encode(read), json::Value(name)) << "written back under its current name";
        EXPECT_EQ(transfer::fromName(name), std::nullopt) << "legacy names are for JSON only";
    }
    EXPECT_EQ(json::encode(Transfer::gamma24), json::Value("Gamma 2.4"));
}

// Names have to match exactly. "srgb" differs from a real name only in case, "Quorin Intermediate
// " only by its trailing space, and "Rec.709 / Gamma 2.2" merely resembles a legacy name that is
// accepted.
TEST(TransferJson, UnknownNamesFailWithTheirOwnMessage)
{
    for (const char* name : {"Gamma 2.5", "srgb", "", "Rec.709 / Gamma 2.2", "Quorin Intermediate "}) {
        try {
            json::decode<Transfer>(json::Value(name));
            // Reached only if the name was accepted. Without it, a decode that does not throw
            // would let the test pass.
            ADD_FAILURE() << "read \"" << name << "\"";
        } catch (const json::DecodingError& error) {
            EXPECT_EQ(error.kind(), json::DecodingError::Kind::dataCorrupted);
            // The message repeats the rejected name unchanged, so a reader of the error can see
            // what the data held.
            EXPECT_EQ(std::string(error.what()), std::string("Unknown transfer function: ") + name);
        }
    }
    // A number in place of a string raises the same exception type, so one handler covers both;
    // its kind and message are left open here.
    EXPECT_THROW(json::decode<Transfer>(json::Value(21)), json::DecodingError);
}

} // namespace
