/*
 * Builds one fixed grade of three flows, each made by `node` from a tool list and settings of its
 * own. The first flow's transform ends in the DaVinci gamut and intermediate transfer, the middle
 * flow corrects the values there, and the last flow's transform starts from that same pair.
 */
#pragma once
// The grade the engine and interpreter benchmarks run: camera log in, primaries, curves, out to
// Rec.709 with the tone curve.

#include <string>
#include <utility>
#include <vector>

#include "core/model/Grade.hpp"

namespace bench_support {

inline Flow node(std::vector<std::string> tools, Grade settings = {})
{
    Flow f;
    f.name = "Node";
    f.tools = std::move(tools);
    f.settings = std::move(settings);
    return f;
}

inline const ColorSpaceTransform kCameraInput{Gamut::sgamut3cine, Transfer::slog3, Gamut::davinci,
                                              Transfer::intermediate};

inline Grade typicalGrade()
{
    Grade in;
    in.cst = kCameraInput;
    Grade correction;
    correction.primaries = ResolvePrimaries();
    correction.primaries->lift = {0.01, 0.0, -0.01, 0.0};
    correction.primaries->gain = {1.1, 1.0, 0.95, 1.05};
    correction.primaries->contrast = 1.15;
    correction.primaries->saturation = 55;
    ToneCurve master;
    master.points = {0.0, 0.27, 0.52, 0.78, 1.0};
    correction.curves = std::map<CurveChannel, ToneCurve>{{CurveChannel::master, master}};
    Grade out;
    // Takes the stock output transform and replaces only its input side, which must match what
    // kCameraInput delivers; changing one pair without the other would make this flow misread the
    // corrected values.
    out.cst = ColorSpaceTransform::output;
    out.cst->inputGamut = Gamut::davinci;
    out.cst->inputTransfer = Transfer::intermediate;

    Grade grade;
    grade.transfer = Transfer::slog3;
    grade.gamut = Gamut::sgamut3cine;
    grade.workingSpace = WorkingSpace::davinci;
    grade.flows = std::vector<Flow>{
        node({Flow::input}, in),
        node({correction_stage::name(CorrectionStage::wheels), correction_stage::name(CorrectionStage::curves)},
             correction),
        node({Flow::output}, out)};
    return grade;
}

} // namespace bench_support
