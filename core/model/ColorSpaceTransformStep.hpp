#pragma once
// ColorEngine::CSTStep: a colour-space transform prepared for evaluation. The path, the matrices
// and the curves are resolved once, so that apply has no branches on settings.
// The prepared grade names it ColorEngine::Prepared::CSTStep.

#include "core/model/ColorSpaceTransform.hpp"
#include "core/model/Mat3.hpp"

struct TransferFunction;

namespace ColorEngine {

class CSTStep {
public:
    // Throws CameraProfilesError when a gamut has no matrix. Uses the bundled gamut LUT.
    explicit CSTStep(const ColorSpaceTransform& transform);
    // The same with the given gamut LUT (none: the gamut-LUT path is never taken). The table must
    // outlive the step.
    CSTStep(const ColorSpaceTransform& transform, const ResolveGamutLUT::Table* lut);

    const ColorSpaceTransform& transform() const { return m_transform; }
    const TransferFunction& input() const { return *m_input; }
    const TransferFunction& output() const { return *m_output; }
    // Input-gamut RGB to output-gamut RGB.
    const Mat3& matrix() const { return m_matrix; }
    // Input-gamut RGB to DaVinci Wide Gamut RGB.
    const Mat3& toDaVinci() const { return m_toDaVinci; }
    // DaVinci Wide Gamut RGB to output-gamut RGB.
    const Mat3& fromDaVinci() const { return m_fromDaVinci; }
    // Tone mapping "Quorin Pro" with a display output.
    bool davinciToneMapping() const;
    bool usesGamutLUT() const { return m_lut != nullptr; }

    // Code values in the input encoding to code values in the output encoding.
    RGB apply(const RGB& rgb) const { return m_apply(*this, rgb); }

private:
    using Apply = RGB (*)(const CSTStep&, const RGB&);
    struct Paths;

    ColorSpaceTransform m_transform;
    const TransferFunction* m_input = nullptr;
    const TransferFunction* m_output = nullptr;
    Mat3 m_matrix;
    Mat3 m_toDaVinci;
    Mat3 m_fromDaVinci;
    // Set only when the gamut-LUT path runs.
    const ResolveGamutLUT::Table* m_lut = nullptr;
    Apply m_apply = nullptr;
};

} // namespace ColorEngine
