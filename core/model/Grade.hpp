#pragma once
// The complete grade of one clip, and the settings of each node of its grade graph.

#include <array>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "core/model/AdvancedWhiteBalance.hpp"
#include "core/model/CSTTransform.hpp"
#include "core/model/ColorSpaceTransform.hpp"
#include "core/model/CorrectionStage.hpp"
#include "core/model/CustomLUT.hpp"
#include "core/model/FalseColorSettings.hpp"
#include "core/model/Gamut.hpp"
#include "core/model/HueCurve.hpp"
#include "core/model/JsonCoding.hpp"
#include "core/model/MidGraySettings.hpp"
#include "core/model/NoiseSettings.hpp"
#include "core/model/QualifierSettings.hpp"
#include "core/model/ResolvePrimaries.hpp"
#include "core/model/SharpenSettings.hpp"
#include "core/model/SkinFalseColorSettings.hpp"
#include "core/model/ToneCurve.hpp"
#include "core/model/Transfer.hpp"
#include "core/model/Wheel.hpp"
#include "core/model/WhiteBalance.hpp"
#include "core/model/WindowSettings.hpp"

struct Flow;

struct Grade {
    std::optional<CSTTransform> kolorInput;
    std::optional<CSTTransform> kolorOutput;
    Transfer transfer = Transfer::srgb;
    Gamut gamut = Gamut::rec709;
    std::optional<WorkingSpace> workingSpace;
    std::optional<Transfer> outputTransfer;
    std::optional<Gamut> outputGamut;
    std::optional<HighlightMapping> highlightMapping;
    double exposure = 0.0;
    double contrast = 1.0;
    double saturation = 1.0;
    std::vector<Wheel> wheels = neutralWheels();
    std::optional<WhiteBalance> whiteBalance;
    std::optional<AdvancedWhiteBalance> advancedBalance;
    std::optional<std::map<CurveChannel, ToneCurve>> curves;
    std::optional<bool> curvesLinked;
    std::optional<std::map<HueCurveKind, HueCurve>> hueCurves;
    std::optional<ResolvePrimaries> primaries;
    std::optional<ColorSpaceTransform> cst;
    std::optional<CustomLUT> lut;
    std::optional<SharpenSettings> sharpen;
    std::optional<MidGraySettings> midGray;
    std::optional<SkinFalseColorSettings> skinFalseColor;
    std::optional<FalseColorSettings> falseColor;
    std::optional<NoiseSettings> noise;
    std::optional<QualifierSettings> qualifier;
    std::optional<WindowSettings> windows;
    std::optional<std::vector<Flow>> flows;
    std::optional<std::set<CorrectionStage>> disabledStages;

    // The four neutral colour wheels of the earlier primaries.
    static std::vector<Wheel> neutralWheels();

    // The grade with every stage in disabledStages neutralised.
    Grade enabledCorrections() const;
    // The grade with every correction removed and the colour-space set-up kept, nodes included.
    Grade withoutCorrections() const;
    // Whether the red, green and blue curves count as linked to the master curve.
    bool curvesAreLinked() const;

    // Field by field; doubles by value, so 0 equals -0 and NaN equals nothing.
    bool operator==(const Grade& other) const;
};

template<> struct json::Coding<Grade> {
    static Value encode(const Grade& grade);
    static Grade decode(const Value& value);
};

// Flow holds a Grade by value and a Grade holds flows: bring both in with either header.
#include "core/model/Flow.hpp"
