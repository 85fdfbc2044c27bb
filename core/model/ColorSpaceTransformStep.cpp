/*
 * Reduces a colour-space transform to one function pointer with the matrices and curves it needs.
 * The constructor resolves these from the settings and picks one of four paths. Each path decodes
 * with the input curve, works on linear light and encodes with the output curve. Two of them pass
 * through DaVinci Wide Gamut to reach the gamut table or the tone curve; the other two go straight
 * from input to output gamut.
 */
#include "core/model/ColorSpaceTransformStep.hpp"

#include <algorithm>
#include <cmath>

#include "core/model/ColorEngineGamuts.hpp"
#include "core/model/TransferFunction.hpp"

namespace {

// Not-a-number fails the comparison and becomes 0, as negative values do.
double clamp01(double v) { return v > 0 ? std::min(v, 1.0) : 0.0; }

RGB perChannel(const RGB& rgb, double (*f)(double)) { return {f(rgb.x), f(rgb.y), f(rgb.z)}; }

double displayGamma(double v) { return std::pow(std::max(v, 0.0), 2.4); }

enum class Path { gamutLUT, toneCurve, sceneMatrix, displayMatrix };

} // namespace

namespace ColorEngine {

// The evaluation of each path, instantiated per choice of the display options.
struct CSTStep::Paths {
    static RGB decode(const CSTStep& s, const RGB& rgb)
    {
        return {s.m_input->decode(rgb.x), s.m_input->decode(rgb.y), s.m_input->decode(rgb.z)};
    }
    static RGB encode(const CSTStep& s, const RGB& rgb)
    {
        return {s.m_output->encode(rgb.x), s.m_output->encode(rgb.y), s.m_output->encode(rgb.z)};
    }

    // Clamp, the optional forward OOTF, then the output curve.
    template<bool OOTF> static RGB displayTail(const CSTStep& s, const RGB& rgb)
    {
        RGB v = perChannel(rgb, clamp01);
        if constexpr (OOTF)
            v = perChannel(v, ColorSpaceTransform::applyForwardOOTF);
        return encode(s, v);
    }

    template<bool OOTF> static RGB gamutLUT(const CSTStep& s, const RGB& rgb)
    {
        // The table is indexed by DaVinci Intermediate codes, so the linear colour is encoded
        // before the lookup.
        const RGB code = perChannel(s.m_toDaVinci * decode(s, rgb), encodeIntermediate);
        RGB v = ResolveGamutLUT::sample(*s.m_lut, code);
        // The sampled value counts as already Rec.709-encoded: the 2.4 power alone completes the
        // forward OOTF, and without the OOTF the encoding is undone instead.
        v = OOTF ? perChannel(v, displayGamma) : perChannel(v, ResolveGamutLUT::inverseOETF);
        return encode(s, perChannel(v, clamp01));
    }

    template<bool OOTF> static RGB toneCurve(const CSTStep& s, const RGB& rgb)
    {
        const RGB mapped = perChannel(s.m_toDaVinci * decode(s, rgb), ColorSpaceTransform::davinciToneMap);
        return displayTail<OOTF>(s, s.m_fromDaVinci * mapped);
    }

    // Nothing is clamped here, so values below 0 or above 1 reach the output curve; the soft and
    // OOTF choices have no effect on this path.
    static RGB sceneMatrix(const CSTStep& s, const RGB& rgb) { return encode(s, s.m_matrix * decode(s, rgb)); }

    template<bool Soft, bool OOTF> static RGB displayMatrix(const CSTStep& s, const RGB& rgb)
    {
        RGB v = s.m_matrix * decode(s, rgb);
        // The shoulder must come before the clamp in displayTail, which would flatten everything
        // above 1 and lose the channel ratios.
        if constexpr (Soft)
            v = compressHighlights(v);
        return displayTail<OOTF>(s, v);
    }

    static Apply choose(Path path, bool soft, bool ootf)
    {
        switch (path) {
        case Path::gamutLUT: return ootf ? &gamutLUT<true> : &gamutLUT<false>;
        case Path::toneCurve: return ootf ? &toneCurve<true> : &toneCurve<false>;
        case Path::sceneMatrix: return &sceneMatrix;
        case Path::displayMatrix:
            if (soft)
                return ootf ? &displayMatrix<true, true> : &displayMatrix<true, false>;
            return ootf ? &displayMatrix<false, true> : &displayMatrix<false, false>;
        }
        return &sceneMatrix;
    }
};

CSTStep::CSTStep(const ColorSpaceTransform& transform)
    : CSTStep(transform, ResolveGamutLUT::values() ? &*ResolveGamutLUT::values() : nullptr)
{
}

CSTStep::CSTStep(const ColorSpaceTransform& transform, const ResolveGamutLUT::Table* lut)
    : m_transform(transform), m_input(&transfer::function(transform.inputTransfer)),
      m_output(&transfer::function(transform.outputTransfer))
{
    const Mat3 in = gamut::requireMatrix(transform.inputGamut);
    const Mat3 outInverse = gamut::requireMatrix(transform.outputGamut).inverse();
    // Products apply from right to left: input gamut to XYZ first, then XYZ to the output gamut.
    m_matrix = outInverse * in;
    m_toDaVinci = ColorEngine::davinci.inverse() * in;
    m_fromDaVinci = outInverse * ColorEngine::davinci;

    const bool display = transfer::displayGamma(transform.outputTransfer);
    Path path = display ? Path::displayMatrix : Path::sceneMatrix;
    // Tested before the tone curve because settings that qualify for the table also satisfy
    // davinciToneMapping(); in the other order the table would never be used.
    if (transform.usesGamutLUT(lut)) {
        path = Path::gamutLUT;
        m_lut = lut;
    } else if (davinciToneMapping())
        path = Path::toneCurve;
    m_apply = Paths::choose(path, transform.toneMapping == ToneMapping::soft, transform.forwardOOTF.value_or(false));
}

bool CSTStep::davinciToneMapping() const
{
    return m_transform.toneMapping == ToneMapping::davinci && transfer::displayGamma(m_transform.outputTransfer);
}

} // namespace ColorEngine
