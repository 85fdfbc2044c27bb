/*
 * Derives variants of a clip's grade and moves the whole grade to and from JSON.
 * enabledCorrections starts from a full copy and neutralises what is switched off, while
 * withoutCorrections starts from a default grade and copies back the colour-space set-up. A new
 * field is therefore kept by the first and dropped by the second unless it is named there. The
 * encoder and decoder repeat the same keys, so a new field needs a line in both to survive saving.
 */
#include "core/model/Grade.hpp"

std::vector<Wheel> Grade::neutralWheels() { return std::vector<Wheel>(4, Wheel{}); }

bool Grade::operator==(const Grade& other) const = default;

// Works on a copy that keeps disabledStages, so applying it twice gives the same grade as once.
// Nested flows are copied as they stand: their own disabled stages are not applied here.
Grade Grade::enabledCorrections() const
{
    Grade result = *this;
    if (!disabledStages)
        return result;
    for (const CorrectionStage stage : *disabledStages) {
        switch (stage) {
        case CorrectionStage::exposure: result.exposure = 0.0; break;
        case CorrectionStage::balance: result.whiteBalance.reset(); break;
        case CorrectionStage::advancedBalance: result.advancedBalance.reset(); break;
        // One stage covers both the wheels and the primaries; resetting one alone would leave the
        // other in the result.
        case CorrectionStage::wheels:
            result.wheels = neutralWheels();
            result.primaries.reset();
            break;
        case CorrectionStage::curves: result.curves.reset(); break;
        case CorrectionStage::contrast:
            result.contrast = 1.0;
            result.saturation = 1.0;
            break;
        case CorrectionStage::hueCurves: result.hueCurves.reset(); break;
        }
    }
    return result;
}

// Whatever is not copied below falls back to its default, which removes lut, noise, qualifier and
// windows as well as the colour corrections, and clears disabledStages.
Grade Grade::withoutCorrections() const
{
    Grade result;
    result.kolorInput = kolorInput;
    result.kolorOutput = kolorOutput;
    result.transfer = transfer;
    result.gamut = gamut;
    result.workingSpace = workingSpace;
    result.outputTransfer = outputTransfer;
    result.outputGamut = outputGamut;
    result.highlightMapping = highlightMapping;
    result.curvesLinked = curvesLinked;
    result.cst = cst;
    if (flows) {
        result.flows.emplace();
        result.flows->reserve(flows->size());
        for (const Flow& flow : *flows) {
            // Copying the whole Flow first keeps its other members; only its settings are
            // stripped, and those recurse into flows of their own.
            Flow copy = flow;
            copy.settings = flow.settings.withoutCorrections();
            result.flows->push_back(std::move(copy));
        }
    }
    return result;
}

bool Grade::curvesAreLinked() const
{
    // A stored choice wins over what the curves look like. Without one the answer comes from exact
    // comparison, so a single moved point in one channel unlinks them.
    if (curvesLinked)
        return *curvesLinked;
    if (!curves)
        return true;
    const auto master = curves->find(CurveChannel::master);
    // With no master entry the neutral curve is the reference, so a lone red curve that differs
    // from neutral counts as unlinked.
    const ToneCurve& reference = master != curves->end() ? master->second : ToneCurve::neutral();
    for (const CurveChannel channel : {CurveChannel::red, CurveChannel::green, CurveChannel::blue}) {
        const auto entry = curves->find(channel);
        if (entry == curves->end())
            continue;
        const ToneCurve& curve = entry->second;
        if (curve.points != reference.points || curve.positions != reference.positions ||
            curve.intensity != reference.intensity)
            return false;
    }
    return true;
}

// A NaN or infinite exposure, contrast or saturation throws EncodingError, and no partly written
// object is returned.
json::Value json::Coding<Grade>::encode(const Grade& g)
{
    return ObjectWriter()
        .optional("kolorInput", g.kolorInput)
        .optional("kolorOutput", g.kolorOutput)
        .required("transfer", g.transfer)
        .required("gamut", g.gamut)
        .optional("workingSpace", g.workingSpace)
        .optional("outputTransfer", g.outputTransfer)
        .optional("outputGamut", g.outputGamut)
        .optional("highlightMapping", g.highlightMapping)
        .required("exposure", g.exposure)
        .required("contrast", g.contrast)
        .required("saturation", g.saturation)
        .required("wheels", g.wheels)
        .optional("whiteBalance", g.whiteBalance)
        .optional("advancedBalance", g.advancedBalance)
        .optional("curves", g.curves)
        .optional("curvesLinked", g.curvesLinked)
        .optional("hueCurves", g.hueCurves)
        .optional("primaries", g.primaries)
        .optional("cst", g.cst)
        .optional("lut", g.lut)
        .optional("sharpen", g.sharpen)
        .optional("midGray", g.midGray)
        .optional("skinFalseColor", g.skinFalseColor)
        .optional("falseColor", g.falseColor)
        .optional("noise", g.noise)
        .optional("qualifier", g.qualifier)
        .optional("windows", g.windows)
        .optional("flows", g.flows)
        .optional("disabledStages", g.disabledStages)
        .take();
}

// The required fields must be present even though Grade has defaults for them; a missing or null
// one throws DecodingError. A failure inside a field carries its key, as in "exposure: expected
// number".
Grade json::Coding<Grade>::decode(const Value& value)
{
    const ObjectReader r(value);
    Grade g;
    g.kolorInput = r.optional<CSTTransform>("kolorInput");
    g.kolorOutput = r.optional<CSTTransform>("kolorOutput");
    g.transfer = r.required<Transfer>("transfer");
    g.gamut = r.required<Gamut>("gamut");
    g.workingSpace = r.optional<WorkingSpace>("workingSpace");
    g.outputTransfer = r.optional<Transfer>("outputTransfer");
    g.outputGamut = r.optional<Gamut>("outputGamut");
    g.highlightMapping = r.optional<HighlightMapping>("highlightMapping");
    g.exposure = r.required<double>("exposure");
    g.contrast = r.required<double>("contrast");
    g.saturation = r.required<double>("saturation");
    g.wheels = r.required<std::vector<Wheel>>("wheels");
    g.whiteBalance = r.optional<WhiteBalance>("whiteBalance");
    g.advancedBalance = r.optional<AdvancedWhiteBalance>("advancedBalance");
    g.curves = r.optional<std::map<CurveChannel, ToneCurve>>("curves");
    g.curvesLinked = r.optional<bool>("curvesLinked");
    g.hueCurves = r.optional<std::map<HueCurveKind, HueCurve>>("hueCurves");
    g.primaries = r.optional<ResolvePrimaries>("primaries");
    g.cst = r.optional<ColorSpaceTransform>("cst");
    g.lut = r.optional<CustomLUT>("lut");
    g.sharpen = r.optional<SharpenSettings>("sharpen");
    g.midGray = r.optional<MidGraySettings>("midGray");
    g.skinFalseColor = r.optional<SkinFalseColorSettings>("skinFalseColor");
    g.falseColor = r.optional<FalseColorSettings>("falseColor");
    g.noise = r.optional<NoiseSettings>("noise");
    g.qualifier = r.optional<QualifierSettings>("qualifier");
    g.windows = r.optional<WindowSettings>("windows");
    g.flows = r.optional<std::vector<Flow>>("flows");
    g.disabledStages = r.optional<std::set<CorrectionStage>>("disabledStages");
    return g;
}

// Passes on the six separate colour-space fields only; a cst already in the grade is not
// consulted.
ColorSpaceTransform ColorSpaceTransform::legacy(std::string_view tool, const Grade& grade)
{
    return legacy(tool,
                  LegacySource{grade.transfer, grade.gamut, grade.workingSpace, grade.outputTransfer, grade.outputGamut,
                               grade.highlightMapping});
}
