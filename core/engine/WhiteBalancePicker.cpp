#include "core/engine/WhiteBalancePicker.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/engine/Prepared.hpp"

namespace {

using WhiteBalancePicker::Error;
using WhiteBalancePicker::Parameters;
using WhiteBalancePicker::Range;
using WhiteBalancePicker::Setter;
using WhiteBalancePicker::Solution;

constexpr double kFloor = 0.0001;
constexpr double kConverged = 0.0001;
constexpr double kNeutral = 0.02;
constexpr double kSingular = 1e-12;
constexpr int kMaxUpdates = 12;

bool validFlow(const Grade& grade, int flow) { return grade.flows && flow >= 0 && size_t(flow) < grade.flows->size(); }

const Grade& settingsOf(const Grade& grade, int flow) { return (*grade.flows)[size_t(flow)].settings; }

double roundTo(double v, double scale) { return std::round(v * scale) / scale; }

double clampTo(double v, Range r) { return std::min(std::max(v, r.lower), r.upper); }

bool bothRatiosNeutral(const Error& e) { return std::fabs(e.red) < kNeutral && std::fabs(e.blue) < kNeutral; }

// Evaluates the picked colour through the flows up to and including the picked one (later flows
// do not count), with the tool's two parameters set.
class Probe {
public:
    Probe(const Grade& grade, int flow, const RGB& picked, std::string_view tool, const Setter& set)
        : m_grade(grade), m_flow(size_t(flow)), m_picked(picked), m_set(set)
    {
        std::vector<Flow>& flows = *m_grade.flows;
        flows.resize(m_flow + 1);
        Flow& f = flows[m_flow];
        if (!f.holds(tool))
            f.tools.emplace_back(tool);
    }

    Error at(double x, double y) const
    {
        Grade grade = m_grade;
        m_set((*grade.flows)[m_flow].settings, x, y);
        return WhiteBalancePicker::error(ColorEngine::Prepared(grade).outputRGB(m_picked));
    }

private:
    Grade m_grade;
    size_t m_flow = 0;
    RGB m_picked;
    const Setter& m_set;
};

Parameters newton(const Probe& probe, Parameters start, Parameters step, Range limitX, Range limitY)
{
    Parameters p = start;
    for (int update = 0; update < kMaxUpdates; ++update) {
        const Error e = probe.at(p.x, p.y);
        if (e.length() < kConverged)
            break;
        const Error e1 = probe.at(p.x + step.x, p.y);
        const Error e2 = probe.at(p.x, p.y + step.y);
        const double a = (e1.red - e.red) / step.x;
        const double b = (e2.red - e.red) / step.y;
        const double c = (e1.blue - e.blue) / step.x;
        const double d = (e2.blue - e.blue) / step.y;
        const double det = a * d - b * c;
        // A NaN determinant ends the iteration as a singular one does.
        if (!(std::fabs(det) > kSingular))
            break;
        p.x = clampTo(p.x - (d * e.red - b * e.blue) / det, limitX);
        p.y = clampTo(p.y - (a * e.blue - c * e.red) / det, limitY);
    }
    return p;
}

AdvancedWhiteBalance withWheel(AdvancedWhiteBalance balance, double x, double y)
{
    balance.setWheel(x, y);
    return balance;
}

AdvancedWhiteBalance startingBalance()
{
    AdvancedWhiteBalance balance;
    balance.master = 0.0;
    balance.intensity = 1.0;
    return balance;
}

} // namespace

namespace WhiteBalancePicker {

double Error::length() const { return std::hypot(red, blue); }

Error error(const RGB& o)
{
    const double g = std::max(o.y, kFloor);
    return {std::log2(std::max(o.x, kFloor) / g), std::log2(std::max(o.z, kFloor) / g)};
}

Solution solve(const Grade& grade, int flow, const RGB& picked, std::string_view tool, Parameters start,
               Parameters step, Range limitX, Range limitY, const Setter& set)
{
    if (!validFlow(grade, flow))
        return {start.x, start.y, false};
    const Probe probe(grade, flow, picked, tool, set);
    const Parameters p = newton(probe, start, step, limitX, limitY);
    return {p.x, p.y, probe.at(p.x, p.y).length() < kNeutral};
}

} // namespace WhiteBalancePicker

namespace resolvePrimaries {

WhiteBalancePicker::TemperatureTint balance(const Grade& grade, int flow, const RGB& picked)
{
    if (!validFlow(grade, flow))
        return {0.0, 0.0, bothRatiosNeutral(WhiteBalancePicker::error(ColorEngine::Prepared(grade).outputRGB(picked)))};
    const std::optional<ResolvePrimaries>& current = settingsOf(grade, flow).primaries;
    const Parameters start{current ? current->temperature.value_or(0.0) : 0.0,
                           current ? current->tint.value_or(0.0) : 0.0};
    const Setter set = [](Grade& settings, double x, double y) {
        ResolvePrimaries p = settings.primaries.value_or(ResolvePrimaries());
        p.temperature = x;
        p.tint = y;
        settings.primaries = p;
    };
    const Probe probe(grade, flow, picked, correction_stage::name(CorrectionStage::wheels), set);
    const Parameters p = newton(probe, start, {50.0, 2.0}, {-4000.0, 4000.0}, {-100.0, 100.0});
    // Rounded to the controls' precision before the final check, so the flag holds for what is shown.
    const double temperature = roundTo(p.x, 10);
    const double tint = roundTo(p.y, 100);
    return {temperature, tint, bothRatiosNeutral(probe.at(temperature, tint))};
}

} // namespace resolvePrimaries

namespace whiteBalance {

WhiteBalancePicker::TemperatureTint balance(const Grade& grade, int flow, const RGB& picked)
{
    if (!validFlow(grade, flow))
        return {0.0, 0.0, false};
    const std::optional<WhiteBalance>& current = settingsOf(grade, flow).whiteBalance;
    const Parameters start{current ? current->temperature : 0.0, current ? current->tint : 0.0};
    const Solution s =
        WhiteBalancePicker::solve(grade, flow, picked, correction_stage::name(CorrectionStage::balance), start,
                                  {0.01, 0.01}, {-1.0, 1.0}, {-1.0, 1.0}, [](Grade& settings, double x, double y) {
                                      settings.whiteBalance = WhiteBalance{x, y};
                                  });
    return {roundTo(s.x, 1000), roundTo(s.y, 1000), s.neutral};
}

} // namespace whiteBalance

namespace advancedWhiteBalance {

Balance balance(const Grade& grade, int flow, const RGB& picked)
{
    if (!validFlow(grade, flow))
        return {startingBalance(), false};
    const AdvancedWhiteBalance current = settingsOf(grade, flow).advancedBalance.value_or(startingBalance());
    const AdvancedWhiteBalance::WheelPosition wheel = current.wheel();
    const double reach = 4.0 / std::max(current.intensity, 0.05);
    const Solution s = WhiteBalancePicker::solve(
        grade, flow, picked, correction_stage::name(CorrectionStage::advancedBalance), {wheel.x, wheel.y},
        {0.005, 0.005}, {-reach, reach}, {-reach, reach},
        [current](Grade& settings, double x, double y) { settings.advancedBalance = withWheel(current, x, y); });
    return {withWheel(current, roundTo(s.x, 1000), roundTo(s.y, 1000)), s.neutral};
}

} // namespace advancedWhiteBalance
