/*
 * Flattens a range of prepared steps into one list of floats: each opcode is followed by its
 * operands, and Op::end closes the list. Writer picks a write overload by the type of the step,
 * and a correction is spread over one op per stage that has an effect, in a fixed order. Transfer
 * tables are referred to by their index in slots, and spatial ops also leave a mark with their
 * place in the list. The list has no separators, so the number and order of operands written here
 * are the format its reader must follow.
 */
#include "core/engine/OpListCompiler.hpp"

#include <algorithm>
#include <initializer_list>

#include "core/engine/LocalContrast.hpp"
#include "core/engine/Sharpen.hpp"
#include "core/model/ColorSpaceTransform.hpp"
#include "core/model/HueCurve.hpp"

namespace GPUProgram {
namespace {

using Prepared = ColorEngine::Prepared;

// The DaVinci Intermediate code of 18 % grey: the legacy contrast pivot in that coding.
constexpr double kIntermediateGrey = 0.33604327238485526;
constexpr double kLinearGrey = 0.18;
// The pivot the interpreter is given when the primaries carry no contrast.
constexpr double kNeutralPivot = 0.435;

// These numbers are written into the list as they stand, so changing one changes the format.
enum class ContrastMode { none = 0, linear = 1, step = 2, table = 3 };

class Writer {
public:
    // The slots and marks belong to the caller, must outlive the writer and are only added to.
    // Several writers can therefore share one set of table indices, while the positions in the
    // marks count from the start of this writer's own list.
    Writer(const Prepared& prepared, std::vector<int>& slots, std::vector<SpatialMark>& marks, bool spatial)
        : m_prepared(prepared), m_slots(slots), m_marks(marks), m_spatial(spatial)
    {
    }

    // Moves the list out, so it is called last, after end.
    std::vector<float> take() { return std::move(m_list); }

    void step(const Prepared::Step& s)
    {
        std::visit([this](const auto& payload) { write(payload); }, s);
    }

    void end() { emit(Op::end); }

private:
    void emit(Op op, std::initializer_list<double> operands = {})
    {
        m_list.push_back(float(rawValue(op)));
        values(operands);
    }
    template<typename Range> void values(const Range& range)
    {
        for (const auto v : range)
            m_list.push_back(float(v));
    }
    void value(double v) { m_list.push_back(float(v)); }

    // Slot index of a transfer's table, appended on first use.
    int slot(Transfer t)
    {
        // A linear search keeps each transfer at one index. With slots holding 5, asking for 5
        // again returns 0, and asking for 7 appends it and returns 1.
        const int position = static_cast<int>(t);
        const auto found = std::find(m_slots.begin(), m_slots.end(), position);
        if (found != m_slots.end())
            return int(found - m_slots.begin());
        m_slots.push_back(position);
        return int(m_slots.size()) - 1;
    }

    // The nine values of a matrix, column by column.
    void columns(const Mat3& m)
    {
        // The row runs fastest: m[0][0], m[1][0], m[2][0], then m[0][1].
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                value(m.m[r][c]);
    }

    // One op 9: decode, matrix, display tail, encode.
    void transform(const ColorSpaceTransform& c, const Mat3& m)
    {
        const int inputCode = curveCode(c.inputTransfer);
        const int outputCode = curveCode(c.outputTransfer);
        // A curve whose code is not a table code gets 0 as a filler and adds nothing to the slots.
        const double inputSlot = isTableCode(inputCode) ? slot(c.inputTransfer) : 0;
        const double outputSlot = isTableCode(outputCode) ? slot(c.outputTransfer) : 0;
        const bool soft = transfer::displayGamma(c.outputTransfer) && c.toneMapping == ToneMapping::soft;
        // Two flags in one float: 2 for the OOTF and 1 for soft tone mapping, so both give 3. Soft
        // counts only towards a display gamma.
        const double flags = (c.appliesOOTF() ? 2.0 : 0.0) + (soft ? 1.0 : 0.0);
        emit(Op::transform, {inputSlot, double(outputCode), outputSlot, flags});
        columns(m);
        // The input code comes after the matrix, not beside the output code, so the op takes 15
        // floats: the opcode, four operands, nine matrix values and this one.
        value(inputCode);
    }

    void write(const Prepared::CSTStep& s)
    {
        const ColorSpaceTransform& t = s.transform();
        if (s.usesGamutLUT()) {
            // The conversion is split around the table: the first half ends in DaVinci
            // Intermediate, and the second starts from linear light with the identity matrix, so
            // it converts no primaries. The OOTF choice goes to the gamutLUT op as its operand and
            // not to either half.
            transform({t.inputGamut, t.inputTransfer, Gamut::davinci, Transfer::intermediate, ToneMapping::none,
                       std::nullopt, std::nullopt},
                      s.toDaVinci());
            emit(Op::gamutLUT, {t.appliesOOTF() ? 1.0 : 0.0});
            transform({Gamut::rec709, Transfer::linear, t.outputGamut, t.outputTransfer, ToneMapping::none,
                       std::nullopt, std::nullopt},
                      Mat3::identity());
        } else if (s.davinciToneMapping()) {
            // The tone curve sits between two halves that meet in linear DaVinci light. The
            // forward OOTF setting travels with the second half, while the gamut mapping is handed
            // to both.
            transform({t.inputGamut, t.inputTransfer, Gamut::davinci, Transfer::linear, ToneMapping::none, std::nullopt,
                       t.gamutMapping},
                      s.toDaVinci());
            // The number of curve values is written first, since the reader cannot tell where they
            // end.
            emit(Op::toneCurve, {double(ColorSpaceTransform::davinciToneCurve.size())});
            values(ColorSpaceTransform::davinciToneCurve);
            transform({Gamut::davinci, Transfer::linear, t.outputGamut, t.outputTransfer, ToneMapping::none,
                       t.forwardOOTF, t.gamutMapping},
                      s.fromDaVinci());
        } else {
            transform(t, s.matrix());
        }
    }

    void write(const Prepared::Correction& correction) { this->correction(*correction.grade); }

    void write(const Prepared::Lut& lut)
    {
        const CubeLUT& cube = *lut.cube;
        // The sign carries the interpolation: 33 means a cube of 33 without tetrahedral
        // interpolation, -33 the same cube with it.
        const double size = lut.tetrahedral ? -double(cube.size()) : double(cube.size());
        emit(Op::cubeLUT,
             {size, lut.intensity, cube.domainMin().x, cube.domainMin().y, cube.domainMin().z, cube.domainMax().x,
              cube.domainMax().y, cube.domainMax().z});
        m_list.insert(m_list.end(), cube.values().begin(), cube.values().end());
    }

    void write(const SharpenSettings& s)
    {
        if (!m_spatial)
            return;
        const int at = begin(Op::sharpen);
        values(kernel::floatsOf(ColorEngine::sharpen::shaderParameters(s)));
        mark(at, s);
    }
    void write(const LocalContrastSettings& l)
    {
        if (!m_spatial)
            return;
        const int at = begin(Op::local);
        values(kernel::floatsOf(ColorEngine::localContrast::shaderParameters(l)));
        mark(at, l);
    }
    void write(const NoiseSettings& d)
    {
        if (!m_spatial)
            return;
        // The pass writes the parameters: they depend on the picture width and the pass.
        const int at = begin(Op::denoise);
        m_list.insert(m_list.end(), 8, 0.0f);
        mark(at, d);
    }

    void write(const Prepared::KeyBegin& key)
    {
        const QualifierSettings& q = key.qualifier;
        // An active finesse turns the bracket into two spatial ops, keyMatte here and keyMix at
        // its end. The finesse is remembered in between because KeyEnd carries no settings; with a
        // single place to keep it, key brackets must not nest.
        if (m_spatial && q.finesse && q.finesse->isActive()) {
            const int at = begin(Op::keyMatte);
            values(q.shaderParameters());
            mark(at, q);
            m_pendingFinesse = q.finesse;
        } else {
            emit(Op::keyBegin);
            values(q.shaderParameters());
        }
    }
    void write(const Prepared::KeyEnd&)
    {
        if (m_pendingFinesse) {
            const int at = begin(Op::keyMix);
            values(m_pendingFinesse->shaderParameters());
            mark(at, *m_pendingFinesse);
            // Cleared so that a later bracket without finesse ends with a plain keyEnd.
            m_pendingFinesse.reset();
        } else {
            emit(Op::keyEnd);
        }
    }
    void write(const Prepared::WindowBegin& window)
    {
        const std::vector<double> parameters = window.windows.shaderParameters();
        // The length depends on the windows, so it precedes the values.
        emit(Op::windowBegin, {double(parameters.size())});
        values(parameters);
    }
    void write(const Prepared::WindowEnd&) { emit(Op::windowEnd); }

    // A spatial opcode; returns its position.
    int begin(Op op)
    {
        // Taken before the opcode is written, so the marked range includes the opcode itself.
        const int at = int(m_list.size());
        emit(op);
        return at;
    }
    // Zero fill to the segment alignment, then the mark.
    void mark(int at, SpatialMark::Kind kind)
    {
        // A list already on the alignment gets no fill. The end of the mark is read after the
        // fill, so whatever follows starts on the alignment.
        while (m_list.size() % kSegmentAlignment != 0)
            m_list.push_back(0.0f);
        m_marks.push_back(SpatialMark{at, int(m_list.size()), std::move(kind)});
    }

    void correction(const Prepared& n)
    {
        // Gain, balance and wheels work between decode and encode, on linear light; everything
        // after them works on the coded values. The order is part of the result, since these
        // operations do not commute, and a stage without effect writes no op.
        const bool intermediate = m_prepared.usesIntermediate();
        if (intermediate)
            emit(Op::decode);
        if (n.gain() != 1.0)
            emit(Op::gain, {n.gain()});
        if (n.balance()) {
            emit(Op::matrix);
            columns(*n.balance());
        }
        if (n.hasWheels())
            wheels(n);
        if (intermediate)
            emit(Op::encode);
        if (n.primaries())
            primaries(*n.primaries());
        toneCurves(n);
        if (n.hueCurves())
            hueCurves(*n.hueCurves());
        const Grade& g = n.grade();
        // The pivot must be in the coding the values have at this point, which is why it depends
        // on the working space.
        if (g.contrast != 1.0)
            emit(Op::contrast, {g.contrast, intermediate ? kIntermediateGrey : kLinearGrey});
        if (g.saturation != 1.0)
            emit(Op::saturation, {g.saturation, n.luminance().x, n.luminance().y, n.luminance().z});
    }

    void wheels(const Prepared& n)
    {
        emit(Op::wheels);
        const auto& wheels = n.grade().wheels;
        const auto& tints = n.wheelTints();
        // Only four wheels take part; missing ones stay neutral, as in the CPU engine.
        for (size_t i = 0; i < 4; ++i) {
            const bool present = i < wheels.size() && i < tints.size();
            // The same sum as the wheel exponents in Prepared: exposure 1 and tint 0.2 give 1.3.
            // Missing wheels are written as 0, so the op has 12 wheel values whatever the grade
            // holds.
            for (size_t c = 0; c < 3; ++c)
                value(present ? 1.5 * tints[i][c] + wheels[i].exposure : 0.0);
        }
        values(std::initializer_list<double>{n.luminance().x, n.luminance().y, n.luminance().z});
    }

    void primaries(const ResolvePrimaries::Prepared& p)
    {
        // The balance becomes a matrix op of its own in front, leaving the primaries op with a
        // fixed layout.
        if (p.balance) {
            emit(Op::matrix);
            columns(*p.balance);
        }
        emit(Op::primaries);
        for (const Vec3* v : {&p.lift, &p.inverseGain, &p.power, &p.offset})
            values(std::initializer_list<double>{v->x, v->y, v->z});
        values(std::initializer_list<double>{p.liftY, p.inverseGainY, p.powerY});
        // Without contrast these defaults still go into the list, because the positions of the
        // operands must not shift. Mode none tells the reader to leave contrast out.
        double pivot = kNeutralPivot;
        ContrastMode mode = ContrastMode::none;
        double factor = 1.0;
        const ResolvePrimaries::Contrast::Table* table = nullptr;
        if (p.contrast) {
            pivot = p.contrast->pivot;
            if (const auto* linear = std::get_if<ResolvePrimaries::Contrast::Linear>(&p.contrast->kind)) {
                mode = ContrastMode::linear;
                // The slope of a linear contrast is the one case that uses the factor; in the
                // other modes it stays 1.
                factor = linear->slope;
            } else if ((table = std::get_if<ResolvePrimaries::Contrast::Table>(&p.contrast->kind)))
                mode = ContrastMode::table;
            else
                mode = ContrastMode::step;
        }
        values(std::initializer_list<double>{pivot, double(mode), factor});
        for (const Vec3* v : {&p.shadow, &p.midtone, &p.highlight})
            values(std::initializer_list<double>{v->x, v->y, v->z});
        values(std::initializer_list<double>{p.lowRange, p.highRange, p.saturation});
        // One count serves both halves of the table: it is taken from low, and high follows
        // without a count of its own. A zero means that no table follows.
        value(table ? double(table->low.size()) : 0.0);
        if (table) {
            values(table->low);
            values(table->high);
        }
    }

    void toneCurves(const Prepared& n)
    {
        // Colour curves are enclosed by two curveLuma ops, 0 before the first and 1 after the
        // last, and the master curve follows. Green and master together give curveLuma 0, curve 2,
        // curveLuma 1, curve 0. A master curve alone gets no curveLuma.
        const bool colour = n.redCurve() || n.greenCurve() || n.blueCurve();
        if (colour)
            emit(Op::curveLuma, {0.0});
        const std::pair<int, const std::optional<ToneCurve>*> entries[] = {
            {1, &n.redCurve()}, {2, &n.greenCurve()}, {3, &n.blueCurve()}, {0, &n.masterCurve()}};
        for (const auto& [channel, curve] : entries) {
            if (channel == 0 && colour)
                emit(Op::curveLuma, {1.0});
            if (*curve)
                toneCurve(channel, **curve);
        }
    }

    void toneCurve(int channel, const ToneCurve& curve)
    {
        const std::vector<double>& knots = curve.knots();
        // A curve with fewer than two points, or with knots that do not pair up with its points,
        // writes no op at all.
        if (curve.points.size() < 2 || curve.points.size() != knots.size())
            return;
        if (const std::optional<ToneCurve::Table> table = curve.table()) {
            const int n = int(table->values.size());
            // The last operand names the form: 2 for a sampled table, 1 for knots.
            emit(Op::curve, {double(channel), double(n), 2.0});
            // Spells out an evenly spaced grid so that both forms carry their x positions: start
            // 0, end 1 and n = 5 give 0, 0.25, 0.5, 0.75, 1. The division needs at least two
            // values.
            for (int k = 0; k < n; ++k)
                value(table->start + double(k) * (table->end - table->start) / double(n - 1));
            values(table->values);
            values(table->slopes);
            values(table->outside);
            return;
        }
        const double s = curve.strength();
        const size_t k = knots.size();
        emit(Op::curve, {double(channel), double(k), 1.0});
        values(knots);
        // Strength mixes each point with the identity line: knot 0.5, point 0.7 and strength 0.5
        // give 0.6, and strength 0 gives back the knot.
        for (size_t i = 0; i < k; ++i)
            value(knots[i] * (1.0 - s) + curve.points[i] * s);
        // Zeros stand where the table form has its slopes, and the two ones where it has its
        // outside values.
        m_list.insert(m_list.end(), k, 0.0f);
        values(std::initializer_list<double>{1.0, 1.0});
    }

    void hueCurves(const HueCurveSet& set)
    {
        double mask = 0.0;
        // One bit per table present: tables 0 and 2 give 1 + 4 = 5.
        for (size_t i = 0; i < set.tables.size(); ++i)
            if (set.tables[i])
                mask += double(1 << i);
        emit(Op::hueCurves, {mask, double(HueCurveSet::samples)});
        for (const HueCurveKind kind : hueCurveKind::allCases()) {
            // Absent curves are filled with their neutral value, so each kind takes the same
            // number of floats and its place does not depend on the mask.
            if (const auto& table = set.table(kind))
                values(*table);
            else
                m_list.insert(m_list.end(), size_t(HueCurveSet::samples), float(hueCurveKind::neutral(kind)));
        }
    }

    // The whole grade, asked for its working space; the grade of a single correction is passed to
    // correction separately.
    const Prepared& m_prepared;
    std::vector<int>& m_slots;
    std::vector<SpatialMark>& m_marks;
    const bool m_spatial;
    // Holds a value only between a keyMatte and its keyMix.
    std::optional<MatteFinesse> m_pendingFinesse;
    std::vector<float> m_list;
};

} // namespace

std::vector<float> instructions(std::span<const ColorEngine::Prepared::Step> steps,
                                const ColorEngine::Prepared& prepared, std::vector<int>& slots,
                                std::vector<SpatialMark>& marks, bool spatial)
{
    // An empty range still gives a list, holding Op::end alone.
    Writer writer(prepared, slots, marks, spatial);
    for (const auto& s : steps)
        writer.step(s);
    writer.end();
    return writer.take();
}

} // namespace GPUProgram
