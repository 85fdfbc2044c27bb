/*
 * Compiles what the preview needs from one prepared grade: the full grade, the grade up to the
 * curves, the conversion to the screen and the inputs of the monitoring aids. previewPrograms
 * drives it and sends the op lists through one Programs object, whose slot list grows along the
 * way and is taken at the end. Each aid that is present writes its programs and its block of the
 * parameter array; an aid that is missing leaves zeros and absent programs behind.
 */
#include "core/engine/GPUProgramPreview.hpp"

#include <algorithm>
#include <exception>

#include "core/engine/EvaluableTransform.hpp"
#include "core/engine/OpListCompiler.hpp"
#include "core/engine/Prepared.hpp"
#include "core/model/TransferFunction.hpp"

namespace GPUProgram {
namespace {

using Prepared = ColorEngine::Prepared;
using Step = Prepared::Step;

// Monitor parameter positions.
enum Param {
    // The settings of an aid sit right behind its switch and are written by plain number: 3 to 10
    // in midGray, 12 to 17 in skin. Moving a switch means moving those numbers too.
    midGrayOn = 2,
    midBeforeCurvesOn = 18,
    skinOn = 11,
    falseColorOn = 20,
    falseGray = 21,
    falseZoneCount = 22,
    // Zones take 6 floats each up to keyOn at 86. That leaves 62 positions, so (86 - 24) / 6 = 10
    // zones fit, in 24 to 83.
    falseZones = 24,
    keyOn = 86,
    // Positions 87 to 99 hold the qualifier's values, so shaderParameters must return at most 13
    // of them or they would run into windowOn.
    keyParameters = 87,
    windowOn = 100,
};

float flag(bool b) { return b ? 1.0f : 0.0f; }

ColorSpaceTransform plainTransform(Gamut inGamut, Transfer inTransfer, Gamut outGamut, Transfer outTransfer)
{
    return {inGamut, inTransfer, outGamut, outTransfer, ToneMapping::none, std::nullopt, std::nullopt};
}

// Compiles steps into the shared slot list; marks of every program but main are thrown away.
class Programs {
public:
    // Dereferences the step list, so the caller must have checked that there is one. Only
    // references are kept: the prepared grade has to outlive this object.
    explicit Programs(const Prepared& prepared) : m_prepared(prepared), m_steps(*prepared.steps()) { }

    // Compiles the steps from begin up to but not including end; begin <= end <= count() must
    // hold. Equal bounds are allowed and compile an empty list of steps.
    Bytes range(size_t begin, size_t end, bool spatial)
    {
        std::vector<SpatialMark> marks;
        return list(std::span<const Step>(m_steps).subspan(begin, end - begin), spatial, marks);
    }
    Bytes list(std::span<const Step> steps, bool spatial, std::vector<SpatialMark>& marks)
    {
        // Passing the same m_slots each time is what lets a single set of tables serve all
        // programs.
        return bytes(instructions(steps, m_prepared, m_slots, marks, spatial));
    }
    // The steps before `end`, then one transform. A transform that cannot be evaluated (a gamut
    // without a matrix, a sampled curve the camera profiles could not provide) leaves the program
    // absent rather than failing the whole preview.
    Bytes prefixThen(size_t end, const ColorSpaceTransform& t, bool spatial)
    {
        const std::optional<Prepared::CSTStep> step = ColorEngine::evaluableTransform(t);
        if (!step)
            return absentProgram();
        // The steps are copied because the compiler takes one contiguous span and the extra
        // transform must follow the prefix directly, without touching the grade itself.
        std::vector<Step> steps(m_steps.begin(), m_steps.begin() + std::ptrdiff_t(end));
        steps.emplace_back(*step);
        std::vector<SpatialMark> marks;
        return list(steps, spatial, marks);
    }

    size_t count() const { return m_steps.size(); }
    const std::vector<Step>& steps() const { return m_steps; }
    // Moves the list out, so it must come after the last compilation; a program compiled later
    // would start a new slot list.
    std::vector<int> takeSlots() { return std::move(m_slots); }

private:
    const Prepared& m_prepared;
    const std::vector<Step>& m_steps;
    std::vector<int> m_slots;
};

// Searches from the back, so the transform nearest the end of the grade wins. The pointer refers
// into steps and is valid as long as they are.
const ColorSpaceTransform* lastTransform(const std::vector<Step>& steps)
{
    for (auto s = steps.rbegin(); s != steps.rend(); ++s)
        if (const auto* cst = std::get_if<Prepared::CSTStep>(&*s))
            return &cst->transform();
    return nullptr;
}

Bytes display(Programs& programs)
{
    const ColorSpaceTransform* last = lastTransform(programs.steps());
    // The last transform tells what coding the graded picture has. A display gamma is converted to
    // Rec.709 with sRGB, except when it is exactly that already. sRGB in another gamut still needs
    // the conversion.
    if (last && transfer::displayGamma(last->outputTransfer) &&
        !(last->outputTransfer == Transfer::srgb && last->outputGamut == Gamut::rec709))
        return programs.prefixThen(
            0, plainTransform(last->outputGamut, last->outputTransfer, Gamut::rec709, Transfer::srgb), true);
    // Without a transform, or with one that ends in something other than a display gamma, the
    // output coding is not converted and the program has no steps.
    return programs.range(0, 0, true);
}

void midGray(Programs& programs, const Prepared& prepared, Monitors& monitors)
{
    const auto& aid = prepared.midGray();
    if (!aid)
        return;
    const MidGraySettings& s = aid->settings;
    const size_t m = programs.count();
    // The aid's step is forced into 0 to m so that the ranges below stay valid. With 12 steps, a
    // step of 40 becomes 12 and midRest has no steps left to run.
    const size_t k = size_t(std::clamp(aid->step, 0, int(m)));
    const Prepared::SignalSpace space = prepared.signalSpace(k);
    monitors.midRest = programs.range(k, m, false);
    // Brings linear Rec.709 light into the coding the signal has at step k, which is what midRest
    // expects as input. A transfer chosen in the settings replaces the one found there.
    monitors.midEncode = programs.prefixThen(
        0, plainTransform(Gamut::rec709, Transfer::linear, space.gamut, s.transfer.value_or(space.transfer)), true);
    const int curves = prepared.curveIndex();
    // The part before the curves exists only if the curves do not lie ahead of the aid. With k = 3
    // and curves = 7 it holds steps 3 to 6; with curves = 2 the switch stays 0 and the program
    // absent.
    if (curves >= int(k)) {
        monitors.midBeforeCurves = programs.range(k, std::min(size_t(curves), m), false);
        monitors.params[midBeforeCurvesOn] = 1.0f;
    }
    auto& p = monitors.params;
    p[midGrayOn] = 1.0f;
    p[3] = flag(s.bar);
    p[4] = float(static_cast<int>(s.ramp));
    p[5] = float(0.5 - 0.5 * s.width);
    // Width is centred on the picture and height on the position, both as fractions: a width of
    // 0.5 gives the edges 0.25 and 0.75.
    p[6] = float(0.5 + 0.5 * s.width);
    p[7] = float(s.position - 0.5 * s.height);
    p[8] = float(s.position + 0.5 * s.height);
    // -1 stands for no custom value.
    p[9] = s.useCustom ? float(s.customValue) : -1.0f;
    p[10] = flag(s.blackBackground);
}

// The grade up to step k, then to linear Rec.709 light from the signal's coding there.
Bytes toLight(Programs& programs, const Prepared& prepared, int step, const std::optional<Transfer>& transfer)
{
    // A negative step counts as 0 and one past the end as the whole grade. Step k itself is not
    // part of the prefix, and the signal space is taken at the same k so that the transform
    // matches what the prefix delivers.
    const size_t k = std::min(size_t(std::max(step, 0)), programs.count());
    const Prepared::SignalSpace space = prepared.signalSpace(k);
    return programs.prefixThen(
        k, plainTransform(space.gamut, transfer.value_or(space.transfer), Gamut::rec709, Transfer::linear), false);
}

void skin(Programs& programs, const Prepared& prepared, Monitors& monitors)
{
    const auto& aid = prepared.skinFalseColor();
    if (!aid)
        return;
    const SkinFalseColorSettings& s = aid->settings;
    monitors.skinLight = toLight(programs, prepared, aid->step, s.transfer);
    auto& p = monitors.params;
    p[skinOn] = 1.0f;
    p[12] = float(s.target);
    p[13] = float(s.zone);
    p[14] = float(s.band);
    p[15] = flag(s.grayBackground);
    p[16] = flag(s.skinOnly);
    // Five switches packed into one float as bits: showUnder and showOver alone give 1 + 4 = 5.
    // The largest value is 31, which a float holds exactly.
    p[17] = float(1 * int(s.showUnder) + 2 * int(s.showTarget) + 4 * int(s.showOver) + 8 * int(s.showClipped) +
                  16 * int(s.farUnder()));
}

// Serves the first key with its highlight on and ignores later ones. keySource runs the steps
// before that key, so it yields the picture the key is taken from.
void qualifierHighlight(Programs& programs, Monitors& monitors)
{
    const auto& steps = programs.steps();
    for (size_t i = 0; i < steps.size(); ++i) {
        const auto* key = std::get_if<Prepared::KeyBegin>(&steps[i]);
        if (!key || !key->qualifier.highlight)
            continue;
        monitors.keySource = programs.range(0, i, false);
        monitors.params[keyOn] = 1.0f;
        const auto values = key->qualifier.shaderParameters();
        for (size_t j = 0; j < values.size(); ++j)
            monitors.params[keyParameters + j] = float(values[j]);
        return;
    }
}

// Stops at the first window step that has an active window with its highlight on. The parameters
// come from that whole step and not from the single window.
void windowHighlight(const std::vector<Step>& steps, Monitors& monitors)
{
    for (const Step& s : steps) {
        const auto* window = std::get_if<Prepared::WindowBegin>(&s);
        if (!window)
            continue;
        const auto active = window->windows.active();
        if (std::none_of(active.begin(), active.end(), [](const PowerWindow& w) { return w.highlight; }))
            continue;
        const std::vector<double> parameters = window->windows.highlightParameters();
        monitors.windowShow =
            parameters.empty() ? absentProgram() : bytes(std::vector<float>(parameters.begin(), parameters.end()));
        monitors.params[windowOn] = 1.0f;
        return;
    }
}

void falseColor(Programs& programs, const Prepared& prepared, Monitors& monitors)
{
    const auto& aid = prepared.falseColor();
    if (!aid)
        return;
    const FalseColorSettings& s = aid->settings;
    // Scene mode measures light and needs the extra program; the other mode leaves falseLight
    // absent and is marked by 2 in the switch.
    const bool scene = s.mode == FalseColorSettings::Mode::scene;
    if (scene)
        monitors.falseLight = toLight(programs, prepared, aid->step, s.transfer);
    auto& p = monitors.params;
    p[falseColorOn] = scene ? 1.0f : 2.0f;
    p[falseGray] = flag(s.grayBackground);
    const std::vector<FalseColorSettings::Zone> zones = s.zones();
    // Room for 14 zones before the qualifier block.
    constexpr size_t maxZones = (keyOn - falseZones) / 6;
    // Counts the zones written, apart from the index i, so that switched-off zones leave no gap.
    size_t kept = 0;
    for (size_t i = 0; i < zones.size() && kept < maxZones; ++i) {
        // Bit i of zonesOff hides zone i. A value of 5 hides zones 0 and 2, so zone 1 lands at 24
        // and zone 3 at 30. The test on i bounds the shift, and zones from 63 on cannot be hidden.
        if (i < 63 && (s.zonesOff >> i) & 1)
            continue;
        const auto& z = zones[i];
        const size_t at = falseZones + 6 * kept;
        p[at] = float(z.low);
        p[at + 1] = float(z.high);
        p[at + 2] = float(z.color.x);
        p[at + 3] = float(z.color.y);
        p[at + 4] = float(z.color.z);
        p[at + 5] = flag(z.clip);
        ++kept;
    }
    p[falseZoneCount] = float(kept);
}

} // namespace

Bytes absentProgram() { return bytes({0.0f}); }

// midBeforeCurvesOn needs no test of its own because midGray sets it only together with midGrayOn.
bool Monitors::active() const
{
    return params[midGrayOn] != 0.0f || params[skinOn] != 0.0f || params[falseColorOn] != 0.0f ||
        params[keyOn] != 0.0f || params[windowOn] != 0.0f;
}

std::optional<PreviewPrograms> previewPrograms(const ColorEngine::Prepared& prepared)
{
    // This test must come before Programs is built, whose constructor dereferences the steps.
    if (!prepared.steps())
        return std::nullopt;
    Programs programs(prepared);
    PreviewPrograms result;
    const size_t m = programs.count();
    result.main = programs.list(prepared.steps().value(), true, result.marks);
    // A negative curve index becomes 0, which leaves beforeCurves without steps.
    const size_t curves = size_t(std::clamp(prepared.curveIndex(), 0, int(m)));
    result.beforeCurves = programs.range(0, curves, false);
    result.display = display(programs);
    midGray(programs, prepared, result.monitors);
    skin(programs, prepared, result.monitors);
    qualifierHighlight(programs, result.monitors);
    windowHighlight(programs.steps(), result.monitors);
    falseColor(programs, prepared, result.monitors);
    // Taken after the last aid, since each program above may still have added slots.
    result.tables = programs.takeSlots();
    return result;
}

} // namespace GPUProgram
