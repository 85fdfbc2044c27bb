#pragma once
// ColorEngine::Prepared: one grade compiled for evaluation. Everything that depends only on the
// grade is worked out once here; evaluating a colour only walks the prepared data. A prepared
// grade is immutable and may be evaluated from any number of threads at once.

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "core/model/ColorSpaceTransformStep.hpp"
#include "core/model/CorrectionStage.hpp"
#include "core/model/CubeLUT.hpp"
#include "core/model/Grade.hpp"
#include "core/model/HueCurveSet.hpp"
#include "core/model/LocalContrastSettings.hpp"
#include "core/model/Mat3.hpp"
#include "core/model/PicturePlace.hpp"
#include "core/model/TransferFunction.hpp"
#include "core/model/Vec3.hpp"

namespace ColorEngine {

// A monitoring aid and the step position at which it measures. Outside Prepared: clang 14 cannot
// generate code for default member initialisers of a class template nested in it.
template<typename Settings> struct PreparedAid {
    Settings settings;
    int step = 0;
};

class Prepared {
public:
    using CSTStep = ColorEngine::CSTStep;

    // The cases of a step, in their fixed order (the GPU compiler handles each of them).
    struct Correction {
        // A prepared grade without flows: one correction stage of one flow.
        std::shared_ptr<const Prepared> grade;
    };
    struct Lut {
        std::shared_ptr<const CubeLUT> cube;
        // In (0, 1].
        double intensity = 1.0;
        bool tetrahedral = false;
    };
    struct KeyBegin {
        QualifierSettings qualifier;
    };
    struct WindowBegin {
        // Only the enabled windows.
        WindowSettings windows;
        // Their mask parameters, made once.
        std::vector<double> parameters;
    };
    struct KeyEnd { };
    struct WindowEnd { };
    using Step = std::variant<CSTStep, Correction, Lut, SharpenSettings, LocalContrastSettings, NoiseSettings, KeyBegin,
                              WindowBegin, KeyEnd, WindowEnd>;

    struct SignalSpace {
        Gamut gamut = Gamut::rec709;
        Transfer transfer = Transfer::linear;
        bool afterLUT = false;
        friend bool operator==(const SignalSpace&, const SignalSpace&) = default;
    };
    struct SourceSpace {
        Gamut gamut = Gamut::rec709;
        Transfer transfer = Transfer::srgb;
        friend bool operator==(const SourceSpace&, const SourceSpace&) = default;
    };
    template<typename Settings> using Aid = PreparedAid<Settings>;

    // Never fails: unusable settings (a LUT that does not load, invalid primaries or curves, a
    // transform whose gamut has no matrix) add nothing.
    explicit Prepared(const Grade& grade, std::optional<int> inspecting = std::nullopt,
                      CorrectionStage stage = CorrectionStage::curves, bool externalInput = false,
                      bool externalOutput = false);

    // --- prepared fields ---
    const Grade& grade() const { return m_grade; }
    const Mat3& inputMatrix() const { return m_inputMatrix; }
    const Mat3& previewMatrix() const { return m_previewMatrix; }
    const Mat3& outputMatrix() const { return m_outputMatrix; }
    const Vec3& luminance() const { return m_luminance; }
    bool usesIntermediate() const { return m_usesIntermediate; }
    double gain() const { return m_gain; }
    const std::vector<RGB>& wheelTints() const { return m_wheelTints; }
    bool hasWheels() const { return m_hasWheels; }
    const std::optional<Mat3>& balance() const { return m_balance; }
    const TransferFunction& inputCurve() const { return *m_inputCurve; }
    const TransferFunction& outputCurve() const { return *m_outputCurve; }
    const std::optional<ResolvePrimaries::Prepared>& primaries() const { return m_primaries; }
    const std::optional<ToneCurve>& masterCurve() const { return m_curves[0]; }
    const std::optional<ToneCurve>& redCurve() const { return m_curves[1]; }
    const std::optional<ToneCurve>& greenCurve() const { return m_curves[2]; }
    const std::optional<ToneCurve>& blueCurve() const { return m_curves[3]; }
    const std::optional<HueCurveSet>& hueCurves() const { return m_hueCurves; }
    const std::vector<std::shared_ptr<const Prepared>>& operations() const { return m_operations; }
    const std::optional<std::vector<Step>>& steps() const { return m_steps; }
    bool bypassInput() const { return m_bypassInput; }
    const SourceSpace& sourceSpace() const { return m_sourceSpace; }
    bool bypassOutput() const { return m_bypassOutput; }
    int curveIndex() const { return m_curveIndex; }
    const std::optional<Aid<MidGraySettings>>& midGray() const { return m_midGray; }
    const std::optional<Aid<SkinFalseColorSettings>>& skinFalseColor() const { return m_skinFalseColor; }
    const std::optional<Aid<FalseColorSettings>>& falseColor() const { return m_falseColor; }

    // The encoding of the signal after the first `index` steps, and whether a LUT has run since
    // the last transform.
    SignalSpace signalSpace(std::size_t index) const;
    // The same at the output of flow `index` of `grade` (-1: before the first flow).
    static SignalSpace signalSpace(const Grade& grade, int throughFlow);

    // --- evaluation (PreparedEvaluation.cpp) ---
    // The graded colour without display conversion.
    RGB outputRGB(const RGB& rgb) const;
    // The same at a picture position, so that window brackets use their masks.
    RGB outputRGB(const RGB& rgb, const PicturePlace& place) const;
    // outputRGB followed by previewRGB.
    RGB apply(const RGB& rgb) const;
    // A graded colour converted for the application's sRGB player.
    RGB previewRGB(const RGB& rgb) const;
    // The colour at the curves point.
    RGB curveInput(const RGB& rgb) const;
    // The rest of the grade from the curves point to the output.
    RGB outputFromCurves(const RGB& rgb) const;

    // A contiguous range of steps, both brackets closed at its start; with a place window
    // brackets use their masks. Renderers that run spatial passes between segments call this.
    RGB runAll(std::span<const Step> steps, const RGB& rgb, const PicturePlace* place = nullptr) const;
    // The two halves of a correction (single chain).
    RGB preCurve(const RGB& rgb) const;
    RGB postCurve(const RGB& rgb) const;

private:
    RGB run(const Step& step, const RGB& rgb) const;
    std::span<const Step> stepRange(std::size_t begin, std::size_t end) const;

    void prepareSingleChain(const Grade& given);
    void prepareSteps(const Grade& given, std::optional<int> inspecting, CorrectionStage stage);
    // Each aid is taken from the first flow that lists it.
    void takeAids(const Flow& flow, int lead, int count);

    // The display conversion of previewRGB: decode, matrix, encode as sRGB.
    struct PreviewConversion {
        const TransferFunction* decode = nullptr;
        Mat3 matrix;
    };

    Grade m_grade;
    Mat3 m_inputMatrix;
    Mat3 m_previewMatrix;
    Mat3 m_outputMatrix;
    Vec3 m_luminance = kRec709Luma;
    bool m_usesIntermediate = false;
    double m_gain = 1.0;
    std::vector<RGB> m_wheelTints;
    bool m_hasWheels = false;
    std::optional<Mat3> m_balance;
    const TransferFunction* m_inputCurve = nullptr;
    const TransferFunction* m_outputCurve = nullptr;
    std::optional<ResolvePrimaries::Prepared> m_primaries;
    // master, red, green, blue
    std::array<std::optional<ToneCurve>, 4> m_curves;
    std::optional<HueCurveSet> m_hueCurves;
    std::vector<std::shared_ptr<const Prepared>> m_operations;
    std::optional<std::vector<Step>> m_steps;
    bool m_bypassInput = false;
    SourceSpace m_sourceSpace;
    bool m_bypassOutput = false;
    int m_curveIndex = 0;
    std::optional<Aid<MidGraySettings>> m_midGray;
    std::optional<Aid<SkinFalseColorSettings>> m_skinFalseColor;
    std::optional<Aid<FalseColorSettings>> m_falseColor;

    // Worked out from the fields above so that evaluation does no test on settings.
    // Per wheel zone (shadow, mid, highlight, global): the exponent added to each channel.
    std::array<RGB, 4> m_wheelExponents{};
    bool m_colourCurves = false;
    bool m_legacyContrast = false;
    bool m_legacySaturation = false;
    bool m_displayOutput = false;
    bool m_softHighlights = false;
    std::optional<PreviewConversion> m_preview;
};

} // namespace ColorEngine
