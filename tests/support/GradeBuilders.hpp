#pragma once
// Grades built in a line, for the tests and the benchmarks.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/model/CorrectionStage.hpp"
#include "core/model/Grade.hpp"

namespace builders {

inline std::string stage(CorrectionStage s) { return correction_stage::name(s); }

inline Flow flow(std::vector<std::string> tools, Grade settings = {})
{
    Flow f;
    f.name = "Node";
    f.tools = std::move(tools);
    f.settings = std::move(settings);
    return f;
}

inline Grade graded(std::vector<Flow> flows, std::optional<WorkingSpace> working = WorkingSpace::rec709)
{
    Grade g;
    g.workingSpace = working;
    g.flows = std::move(flows);
    return g;
}

inline ColorSpaceTransform transform(Gamut inGamut, Transfer inTransfer, Gamut outGamut, Transfer outTransfer,
                                     ToneMapping tone = ToneMapping::none)
{
    ColorSpaceTransform t;
    t.inputGamut = inGamut;
    t.inputTransfer = inTransfer;
    t.outputGamut = outGamut;
    t.outputTransfer = outTransfer;
    t.toneMapping = tone;
    return t;
}

inline Grade withTransform(const ColorSpaceTransform& t)
{
    Grade g;
    g.cst = t;
    return g;
}

inline Grade withExposure(double stops)
{
    Grade g;
    g.exposure = stops;
    return g;
}

// A qualifier on luminance alone (25 Y' + 50 with Rec.601 luma), hard edges unless soft is given.
inline QualifierSettings luminanceKey(double low, double high, double highSoft = 0.0)
{
    QualifierSettings q;
    q.useHue = false;
    q.useSaturation = false;
    q.useLuminance = true;
    q.lumLow = low;
    q.lumHigh = high;
    q.lumSoft = 0.0;
    q.lumHighSoft = highSoft;
    return q;
}

// Sony S-Log3 / S-Gamut3.Cine camera footage into the intermediate working space.
inline ColorSpaceTransform cameraInput()
{
    return transform(Gamut::sgamut3cine, Transfer::slog3, Gamut::davinci, Transfer::intermediate);
}

// The grade the engine and interpreter benchmarks run: camera log in, primaries, curves, out to
// Rec.709 with the tone curve.
inline Grade typicalGrade()
{
    Grade correction;
    correction.primaries = ResolvePrimaries();
    correction.primaries->lift = {0.01, 0.0, -0.01, 0.0};
    correction.primaries->gain = {1.1, 1.0, 0.95, 1.05};
    correction.primaries->contrast = 1.15;
    correction.primaries->saturation = 55;
    ToneCurve master;
    master.points = {0.0, 0.27, 0.52, 0.78, 1.0};
    correction.curves = std::map<CurveChannel, ToneCurve>{{CurveChannel::master, master}};
    ColorSpaceTransform out = ColorSpaceTransform::output;
    out.inputGamut = Gamut::davinci;
    out.inputTransfer = Transfer::intermediate;

    Grade grade = graded({flow({Flow::input}, withTransform(cameraInput())),
                          flow({stage(CorrectionStage::wheels), stage(CorrectionStage::curves)}, correction),
                          flow({Flow::output}, withTransform(out))},
                         WorkingSpace::davinci);
    grade.transfer = Transfer::slog3;
    grade.gamut = Gamut::sgamut3cine;
    return grade;
}

// Keys the orange patch, with soft edges so that float and double keys agree.
inline QualifierSettings orangeKey()
{
    QualifierSettings q;
    q.hueCenter = 30;
    q.hueWidth = 20;
    q.hueSoft = 8;
    q.satLow = 10;
    q.satSoft = 6;
    q.satHigh = 200;
    q.satHighSoft = 10;
    q.lumLow = 20;
    q.lumSoft = 5;
    return q;
}

// Exposure, the orange key with finesse, noise reduction, sharpening, primaries and one window.
inline Grade spatialSettings(double exposure)
{
    Grade s = withExposure(exposure);
    s.qualifier = orangeKey();
    s.qualifier->finesse = MatteFinesse{40, 10, 5, 5, 90};
    s.noise = NoiseSettings{1, 25, 30, 0.8};
    s.sharpen = SharpenSettings{0.8, 4, 1, 1, 0.5, 0.7, 0.002, 0.004, 1};
    ResolvePrimaries primaries;
    primaries.shadows = 35;
    primaries.midDetail = 25;
    s.primaries = primaries;
    s.windows = WindowSettings{{PowerWindow()}, std::nullopt};
    return s;
}

} // namespace builders
