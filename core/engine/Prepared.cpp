/*
 * Reduces a grade to the matrices, curves, tints and ordered steps that evaluation needs. The
 * constructor first works out a single chain of corrections and then, if the grade has flows,
 * walks them into a list of transforms, corrections, brackets, LUTs and spatial settings. Each
 * correction tool in a flow becomes a Prepared of its own, made from the flow's settings with the
 * other stages disabled and without flows, which ends the recursion after one level. signalSpace
 * reads the finished steps to tell which gamut and transfer the signal has at a given point.
 */
#include "core/engine/Prepared.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "core/engine/EvaluableTransform.hpp"
#include "core/model/ColorEngineGamuts.hpp"
#include "core/model/TransferFunction.hpp"

namespace ColorEngine {

namespace {

constexpr double kWheelHue = 0.8660254;

bool listsTool(const std::vector<const Flow*>& flows, std::string_view tool)
{
    return std::any_of(flows.begin(), flows.end(), [&](const Flow* f) { return f->holds(tool); });
}

// The pointers lead into the grade's own flows, so the result is good only as long as that grade
// lives unchanged.
std::vector<const Flow*> activeFlows(const Grade& grade)
{
    std::vector<const Flow*> result;
    if (grade.flows)
        for (const Flow& flow : *grade.flows)
            if (!flow.isBypassed())
                result.push_back(&flow);
    return result;
}

// A gamut without a matrix (a camera-profile gamut the resource lacks) is taken as the
// fallback space, so that preparation never fails.
Mat3 gamutMatrix(Gamut g, const Mat3& fallback) { return gamut::matrix(g).value_or(fallback); }

// A sampled curve whose table the camera profiles could not provide cannot be evaluated.

// Linear light stands in for a curve that cannot be evaluated, so that evaluation never throws.
const TransferFunction& usableCurve(Transfer t)
{
    const auto& catalog = TransferFunction::catalog();
    // Callers keep the address of the returned curve, so the catalogue entry must outlive them.
    return evaluable(catalog[t]) ? catalog[t] : catalog[Transfer::linear];
}

WindowSettings enabledWindows(const WindowSettings& settings)
{
    WindowSettings result;
    result.selected = settings.selected;
    for (const PowerWindow& window : settings.windows)
        if (window.enabled)
            result.windows.push_back(window);
    return result;
}

// The brackets and denoise step a flow's tools and settings ask for, decided once.
class Brackets {
public:
    // Each part needs both the tool in the flow's list and its settings. Noise must also be other
    // than neutral and windows active, while a qualifier counts as soon as it has settings.
    explicit Brackets(const Flow& flow)
        : m_denoise(flow.holds(Flow::noiseReduction) && flow.settings.noise && !flow.settings.noise->isNeutral()),
          m_key(flow.holds(Flow::qualifier) && flow.settings.qualifier.has_value()),
          m_window(flow.holds(Flow::window) && flow.settings.windows && flow.settings.windows->isActive())
    {
    }

    bool any() const { return m_key || m_window; }

    // Before the flow's first tool that is not a transform.
    void open(const Grade& s, std::vector<Prepared::Step>& steps) const
    {
        // The optionals are read without a test because the constructor has checked them, so s
        // must be the settings of the same flow.
        if (m_denoise)
            steps.emplace_back(*s.noise);
        if (m_key)
            steps.emplace_back(Prepared::KeyBegin{*s.qualifier});
        if (m_window) {
            WindowSettings enabled = enabledWindows(*s.windows);
            // Computed before the windows are moved into the step, since the moved-from object can
            // no longer provide them.
            std::vector<double> parameters = enabled.shaderParameters();
            steps.emplace_back(Prepared::WindowBegin{std::move(enabled), std::move(parameters)});
        }
    }

    // Brackets nest: the window closes first.
    void close(std::vector<Prepared::Step>& steps) const
    {
        if (m_window)
            steps.emplace_back(Prepared::WindowEnd{});
        if (m_key)
            steps.emplace_back(Prepared::KeyEnd{});
    }

private:
    bool m_denoise = false;
    bool m_key = false;
    bool m_window = false;
};

std::optional<LocalContrastSettings> localStep(const Flow& flow, const Grade& given)
{
    // Local contrast has no tool of its own: it is part of the primaries and needs the wheels tool
    // in the flow.
    if (!flow.holds(correction_stage::name(CorrectionStage::wheels)) || !flow.settings.primaries)
        return std::nullopt;
    LocalContrastSettings local = flow.settings.primaries->local();
    local.logEncoded = given.workingSpace == WorkingSpace::davinci;
    return local.isNeutral() ? std::nullopt : std::optional(local);
}

// A LUT that does not load adds no step.
std::optional<Prepared::Lut> lutStep(const Flow& flow)
{
    const std::optional<CustomLUT>& lut = flow.settings.lut;
    // Written as a negated comparison so that a NaN intensity is turned away together with zero
    // and negative ones. Values above 1 are cut to 1 further down.
    if (!flow.holds(Flow::lut) || !lut || !(lut->intensity > 0))
        return std::nullopt;
    std::shared_ptr<const CubeLUT> cube = CubeLUT::named(lut->file);
    if (!cube)
        return std::nullopt;
    return Prepared::Lut{std::move(cube), std::min(lut->intensity, 1.0), lut->tetrahedral.value_or(false)};
}

std::set<CorrectionStage> stagesOtherThan(CorrectionStage stage, const std::optional<std::set<CorrectionStage>>& more)
{
    // Starts from the stages that are already disabled, so a stage the user switched off stays off
    // even when it is the one asked for.
    std::set<CorrectionStage> result = more.value_or(std::set<CorrectionStage>{});
    for (const CorrectionStage s : correction_stage::allCases())
        if (s != stage)
            result.insert(s);
    return result;
}

// The settings of one flow reduced to one stage, in the grade's working space.
Grade stageGrade(const Grade& settings, CorrectionStage stage, const Grade& given)
{
    Grade sub = settings;
    // Without flows the inner Prepared builds a single chain and no steps, which keeps the
    // preparation from recursing further.
    sub.flows.reset();
    sub.workingSpace = given.workingSpace;
    sub.disabledStages = stagesOtherThan(stage, settings.disabledStages);
    return sub;
}

} // namespace

bool evaluable(const TransferFunction& f) { return transfer::isAnalytic(f.transfer) || f.sampled.has_value(); }

std::optional<CSTStep> evaluableTransform(const ColorSpaceTransform& transform)
{
    // Building the step may throw; that is treated like a curve that cannot be evaluated, and the
    // caller adds no step.
    try {
        CSTStep step(transform);
        if (evaluable(step.input()) && evaluable(step.output()))
            return step;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

Prepared::Prepared(const Grade& grade, std::optional<int> inspecting, CorrectionStage stage, bool externalInput,
                   bool externalOutput)
{
    const std::vector<const Flow*> flows = activeFlows(grade);
    const bool hasFlows = grade.flows.has_value();
    // Once a grade has flows, the input conversion is up to them: with no active flow that lists
    // the input tool, it is bypassed. A grade without flows bypasses it only when the input is
    // external. The output follows the same rule.
    m_bypassInput = externalInput || (hasFlows && !listsTool(flows, Flow::input));
    m_bypassOutput = externalOutput || (hasFlows && !listsTool(flows, Flow::output));
    // Taken from the original grade, because the chain below may be switched to linear Rec.709,
    // while signalSpace must start from the real source.
    m_sourceSpace = {grade.gamut, grade.transfer};

    Grade chain = grade;
    if (m_bypassInput) {
        chain.transfer = Transfer::linear;
        chain.gamut = Gamut::rec709;
    }
    // The single chain comes first: prepareSteps replaces the preview conversion that it sets.
    prepareSingleChain(chain);
    if (hasFlows)
        prepareSteps(grade, inspecting, stage);
}

void Prepared::prepareSingleChain(const Grade& given)
{
    m_grade = given.enabledCorrections();
    const Grade& g = m_grade;

    m_usesIntermediate = g.workingSpace == WorkingSpace::davinci;
    const Mat3 working = m_usesIntermediate ? ColorEngine::davinci : ColorEngine::rec709;
    const Mat3 output = gamutMatrix(g.outputGamut.value_or(Gamut::rec709), working);
    // A product applies its right-hand factor first: out of the source gamut, then into the
    // working space. An unknown gamut falls back to the working matrix, so the product becomes the
    // identity and colours pass unchanged.
    m_inputMatrix = working.inverse() * gamutMatrix(g.gamut, working);
    m_outputMatrix = output.inverse() * working;
    m_previewMatrix = ColorEngine::rec709.inverse() * output;
    m_luminance = m_usesIntermediate ? working.row(1) : kRec709Luma;

    m_inputCurve = &usableCurve(g.transfer);
    m_outputCurve = &usableCurve(g.outputTransfer.value_or(Transfer::srgb));

    std::optional<Mat3> b;
    if (g.whiteBalance && (g.whiteBalance->temperature != 0 || g.whiteBalance->tint != 0)) {
        const Mat3 m = balanceMatrix(*g.whiteBalance, working);
        // The luminance that white gets from the balance matrix. Dividing by it keeps white at
        // luminance 1, so the balance changes colour and not brightness; at 1.25, all nine values
        // are divided by 1.25.
        const double d = dot(m_luminance, m * Vec3::splat(1.0));
        Mat3 scaled = m;
        for (auto& row : scaled.m)
            for (double& v : row)
                v /= d;
        b = scaled;
    }
    const std::optional<Mat3> a = g.advancedBalance ? g.advancedBalance->matrix(working, m_luminance) : std::nullopt;
    // With both present, the white balance acts first and the advanced balance on its result;
    // otherwise the one that exists is used alone.
    if (a && b)
        m_balance = *a * *b;
    else
        m_balance = a ? a : b;

    if (g.primaries && g.primaries->valid() && !g.primaries->isNeutral())
        m_primaries.emplace(*g.primaries);

    if (g.curves) {
        for (const CurveChannel channel : json::allCases<CurveChannel>()) {
            const auto found = g.curves->find(channel);
            // A missing or invalid curve leaves its entry empty, so evaluation skips that channel.
            if (found != g.curves->end() && found->second.valid())
                m_curves[size_t(channel)] = found->second;
        }
    }
    m_hueCurves = HueCurveSet::make(g.hueCurves);

    m_wheelTints.clear();
    m_hasWheels = false;
    for (size_t i = 0; i < g.wheels.size(); ++i) {
        const Wheel& w = g.wheels[i];
        // Projects the wheel position on three axes 120 degrees apart, so the three tints add up
        // to zero: x = 0.2 and y = 0 give 0.2, -0.1, -0.1.
        const RGB tint{w.x, -w.x / 2 + kWheelHue * w.y, -w.x / 2 - kWheelHue * w.y};
        m_wheelTints.push_back(tint);
        m_hasWheels = m_hasWheels || w.x != 0 || w.y != 0 || w.exposure != 0;
        // Only the first four wheels take part; missing ones stay neutral.
        if (i < m_wheelExponents.size())
            m_wheelExponents[i] = Vec3::splat(w.exposure) + 1.5 * tint;
    }
    // Exposure counts in stops: 1 doubles the light, and 0 gives exactly 1, the value the op list
    // tests for to leave the gain out.
    m_gain = std::exp2(g.exposure);

    // Entries 1 to 3 are the colour channels; entry 0 is the master curve and does not count here.
    m_colourCurves = m_curves[1] || m_curves[2] || m_curves[3];
    m_legacyContrast = g.contrast != 1.0;
    m_legacySaturation = g.saturation != 1.0;
    m_displayOutput = transfer::displayGamma(m_outputCurve->transfer);
    m_softHighlights = g.highlightMapping == HighlightMapping::soft;

    const bool plainSRGB =
        m_outputCurve->transfer == Transfer::srgb && g.outputGamut.value_or(Gamut::rec709) == Gamut::rec709;
    // A picture already in sRGB with Rec.709 primaries needs no conversion for the preview, and
    // neither does one whose output conversion is bypassed.
    if (!m_bypassOutput && !plainSRGB)
        m_preview = PreviewConversion{m_outputCurve, m_previewMatrix};
}

void Prepared::prepareSteps(const Grade& given, std::optional<int> inspecting, CorrectionStage stage)
{
    std::vector<Step> steps;
    int curveMark = 0;
    int flowMark = 0;
    bool matched = false;
    bool reachedInspected = false;

    // k counts bypassed flows as well, so inspecting is an index into the grade's full list of
    // flows.
    for (size_t k = 0; k < given.flows->size(); ++k) {
        const Flow& flow = (*given.flows)[k];
        if (flow.isBypassed())
            continue;
        const Grade& s = flow.settings;
        const Brackets brackets(flow);
        // After the run of transforms at the start of the flow's steps.
        int lead = int(steps.size());
        bool openersWritten = false;

        for (const std::string& tool : flow.tools) {
            if (tool == Flow::input || tool == Flow::output) {
                const ColorSpaceTransform transform = s.cst ? *s.cst : ColorSpaceTransform::legacy(tool, given);
                if (std::optional<CSTStep> step = evaluableTransform(transform)) {
                    steps.emplace_back(std::move(*step));
                    // Moves lead on only while each step of this flow so far is a transform.
                    // Starting at 3, a first transform makes it 4; after a correction at index 4,
                    // a transform at index 5 no longer matches and lead stays 4.
                    if (int(steps.size()) - 1 == lead)
                        lead = int(steps.size());
                }
                // Transforms do not open the brackets, so those at the head of a flow stay outside
                // them.
                continue;
            }
            // Opens the brackets once per flow. This comes before the stage test, so a tool that
            // is no correction stage opens them too.
            if (!std::exchange(openersWritten, true))
                brackets.open(s, steps);
            const std::optional<CorrectionStage> toolStage = correction_stage::fromName(tool);
            if (!toolStage)
                continue;
            if (*toolStage == stage && (!inspecting || *inspecting == int(k))) {
                // The index of the correction about to be added, so the mark points to the signal
                // going into it. Without an inspected flow, the last matching tool wins.
                curveMark = int(steps.size());
                matched = true;
            }
            auto prepared = std::make_shared<const Prepared>(stageGrade(s, *toolStage, given));
            m_operations.push_back(prepared);
            steps.emplace_back(Correction{std::move(prepared)});
        }
        // A flow with nothing but transforms, or no tools at all, still needs its openers, since
        // close below writes the matching ends.
        if (!openersWritten)
            brackets.open(s, steps);

        if (inspecting && *inspecting == int(k)) {
            // After the flow's tools but before its local contrast, LUT and closing steps.
            flowMark = int(steps.size());
            reachedInspected = true;
        }

        const std::optional<LocalContrastSettings> local = localStep(flow, given);
        // Local contrast never falls between an opener and its end: without brackets it goes
        // before the LUT, with brackets it waits until they are closed and so comes after the LUT.
        if (local && !brackets.any())
            steps.emplace_back(*local);
        if (std::optional<Lut> lut = lutStep(flow))
            steps.emplace_back(std::move(*lut));
        brackets.close(steps);
        if (local && brackets.any())
            steps.emplace_back(*local);
        if (flow.holds(Flow::sharpen) && s.sharpen && !s.sharpen->isNeutral())
            steps.emplace_back(*s.sharpen);

        takeAids(flow, lead, int(steps.size()));
    }

    // A matching tool decides first, then the end of the inspected flow's tools. If neither was
    // met, for example because the inspected flow is bypassed, the index is 0.
    m_curveIndex = (matched || !reachedInspected) ? curveMark : flowMark;

    // The player shows sRGB: a last transform to another display encoding or gamut is converted.
    m_preview.reset();
    // Searched from the back, as the last transform decides what encoding leaves the chain. One
    // that ends in a coding other than a display gamma sets no preview conversion.
    const auto last =
        std::find_if(steps.rbegin(), steps.rend(), [](const Step& s) { return std::holds_alternative<CSTStep>(s); });
    if (last != steps.rend()) {
        const CSTStep& step = std::get<CSTStep>(*last);
        const ColorSpaceTransform& t = step.transform();
        const bool plainSRGB = t.outputTransfer == Transfer::srgb && t.outputGamut == Gamut::rec709;
        if (transfer::displayGamma(t.outputTransfer) && !plainSRGB)
            m_preview = PreviewConversion{
                &step.output(), ColorEngine::rec709.inverse() * gamutMatrix(t.outputGamut, ColorEngine::rec709)};
    }
    // Moving hands over the vector's storage, so the steps stay where they are and the curve
    // address stored in the preview keeps its target. A copy would not ensure that.
    m_steps = std::move(steps);
}

void Prepared::takeAids(const Flow& flow, int lead, int count)
{
    const Grade& s = flow.settings;
    // The first active flow that holds an aid wins, and later ones are ignored. Mid grey is read
    // at lead, behind the leading transforms, and the two false colours at count, behind the whole
    // flow. An aid without settings takes the defaults.
    if (!m_midGray && flow.holds(Flow::midGray))
        m_midGray = Aid<MidGraySettings>{s.midGray.value_or(MidGraySettings()), lead};
    if (!m_skinFalseColor && flow.holds(Flow::skinFalseColor))
        m_skinFalseColor = Aid<SkinFalseColorSettings>{s.skinFalseColor.value_or(SkinFalseColorSettings()), count};
    if (!m_falseColor && flow.holds(Flow::falseColor))
        m_falseColor = Aid<FalseColorSettings>{s.falseColor.value_or(FalseColorSettings()), count};
}

Prepared::SignalSpace Prepared::signalSpace(std::size_t index) const
{
    SignalSpace space{m_sourceSpace.gamut, m_sourceSpace.transfer, false};
    if (!m_steps)
        return space;
    // Looks at the steps before index; an index past the end means all of them.
    const size_t count = std::min(index, m_steps->size());
    for (size_t i = 0; i < count; ++i) {
        const Step& step = (*m_steps)[i];
        if (std::holds_alternative<Lut>(step)) {
            // What a LUT puts out is not known from the steps, so the gamut and transfer stay as
            // they were and the flag marks them as doubtful. The next transform states its output
            // and clears the flag.
            space.afterLUT = true;
        } else if (const auto* transform = std::get_if<CSTStep>(&step)) {
            space.gamut = transform->transform().outputGamut;
            space.transfer = transform->transform().outputTransfer;
            space.afterLUT = false;
        }
    }
    return space;
}

Prepared::SignalSpace Prepared::signalSpace(const Grade& grade, int throughFlow)
{
    Grade copy = grade;
    std::vector<Flow> flows = grade.flows.value_or(std::vector<Flow>{});
    // Turns the last flow wanted into a count: -1 keeps none, 1 keeps two, and 99 out of three
    // keeps three.
    const size_t keep = throughFlow < 0 ? 0 : std::min(size_t(throughFlow) + 1, flows.size());
    flows.resize(keep);
    // Set even when empty, because a grade without flows would get no steps and the dereference
    // below needs them.
    copy.flows = std::move(flows);
    const Prepared prepared(copy);
    return prepared.signalSpace(prepared.steps()->size());
}

} // namespace ColorEngine
