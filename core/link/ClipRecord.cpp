#include "core/link/ClipRecord.hpp"

#include <algorithm>
#include <cmath>

namespace {

struct RetimePoint {
    double offset;
    double file;
};

// A retime map counts only with at least two points; a map holding a malformed point (not exactly
// two finite numbers) is treated as no map at all rather than read out of range.
std::vector<RetimePoint> retimePoints(const ClipRecord& clip)
{
    std::vector<RetimePoint> points;
    if (!clip.retime || clip.retime->size() < 2)
        return points;
    points.reserve(clip.retime->size());
    for (const std::vector<double>& point : *clip.retime) {
        if (point.size() != 2 || !std::isfinite(point[0]) || !std::isfinite(point[1]))
            return {};
        points.push_back({point[0], point[1]});
    }
    return points;
}

double slope(const std::vector<RetimePoint>& p, size_t i)
{
    const double run = p[i + 1].offset - p[i].offset;
    return run == 0.0 ? 1.0 : (p[i + 1].file - p[i].file) / run;
}

} // namespace

double ClipRecord::fileSeconds(double x) const
{
    const std::vector<RetimePoint> p = retimePoints(*this);
    if (p.empty())
        return x + sourceIn.value_or(0.0);
    const size_t last = p.size() - 2;
    size_t i = last;
    if (x <= p[0].offset)
        i = 0;
    else
        for (size_t k = 0; k <= last; ++k)
            if (p[k + 1].offset >= x) {
                i = k;
                break;
            }
    return p[i].file + (x - p[i].offset) * slope(p, i);
}

double ClipRecord::offset(double f) const
{
    const std::vector<RetimePoint> p = retimePoints(*this);
    if (p.empty())
        return f - sourceIn.value_or(0.0);
    size_t i = p.size() - 2;
    for (size_t k = 0; k + 1 < p.size(); ++k)
        if (p[k + 1].file >= f) {
            i = k;
            break;
        }
    const double s = slope(p, i);
    return s == 0.0 ? p[i].offset : p[i].offset + (f - p[i].file) / s;
}

std::optional<double> ClipRecord::sourceLength() const
{
    if (!sourceDuration)
        return std::nullopt;
    if (!retime)
        return *sourceDuration;
    return fileSeconds(*sourceDuration) - fileSeconds(0.0);
}

std::optional<std::pair<double, double>> ClipRecord::fileRange() const
{
    if (!sourceIn || !sourceDuration || !(*sourceDuration > 0.0))
        return std::nullopt;
    const double a = fileSeconds(0.0);
    const double b = fileSeconds(*sourceDuration);
    return std::pair{std::min(a, b), std::max(a, b)};
}

std::optional<ClipCut> ClipRecord::cut(double t) const
{
    if (cuts) {
        for (const ClipCut& c : *cuts)
            if (c.holds(t))
                return c;
        return std::nullopt;
    }
    if (timelineStart && sourceDuration && *timelineStart <= t && t < *timelineStart + *sourceDuration)
        return ClipCut{*timelineStart, *sourceDuration, fileSeconds(0.0), lane};
    return std::nullopt;
}

bool ClipRecord::contains(double t) const
{
    if (cuts)
        return std::any_of(cuts->begin(), cuts->end(), [t](const ClipCut& c) { return c.holds(t); });
    return timelineStart && sourceDuration && *timelineStart <= t && t < *timelineStart + *sourceDuration;
}

std::optional<double> ClipRecord::fileSecondsAtTimeline(double t) const
{
    if (cuts) {
        for (const ClipCut& c : *cuts)
            if (c.holds(t))
                return t + c.file - c.start;
        return std::nullopt;
    }
    if (!timelineStart)
        return std::nullopt;
    return fileSeconds(t - *timelineStart);
}

std::optional<double> ClipRecord::timelineSecondsAtFile(double f) const
{
    if (cuts) {
        for (const ClipCut& c : *cuts)
            if (c.file <= f && f < c.file + c.duration)
                return f + c.start - c.file;
        return std::nullopt;
    }
    if (!timelineStart)
        return std::nullopt;
    return *timelineStart + std::max(0.0, offset(f));
}

std::vector<ClipRecord> ClipRecord::timelinePieces() const
{
    if (!cuts)
        return {*this};
    std::vector<ClipRecord> pieces;
    pieces.reserve(cuts->size());
    for (const ClipCut& c : *cuts) {
        ClipRecord piece = *this;
        piece.cuts.reset();
        piece.retime.reset();
        piece.timelineStart = c.start;
        piece.sourceDuration = c.duration;
        piece.sourceIn = c.file;
        piece.seconds = c.file;
        piece.lane = c.lane;
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

json::Value json::Coding<ClipRecord>::encode(const ClipRecord& c)
{
    return ObjectWriter()
        .required("id", c.id)
        .required("name", c.name)
        .optional("path", c.path)
        .optional("demo", c.demo)
        .required("seconds", c.seconds)
        .required("grade", c.grade)
        .optional("sourceIn", c.sourceIn)
        .optional("sourceDuration", c.sourceDuration)
        .optional("finalCutInstance", c.finalCutInstance)
        .optional("timelineStart", c.timelineStart)
        .optional("lane", c.lane)
        .optional("group", c.group)
        .optional("retime", c.retime)
        .optional("volume", c.volume)
        .optional("container", c.container)
        .optional("cuts", c.cuts)
        .take();
}

ClipRecord json::Coding<ClipRecord>::decode(const Value& value)
{
    const ObjectReader r(value);
    ClipRecord c;
    c.id = r.required<Uuid>("id");
    c.name = r.required<std::string>("name");
    c.path = r.optional<std::string>("path");
    c.demo = r.optional<int>("demo");
    c.seconds = r.required<double>("seconds");
    c.grade = r.required<Grade>("grade");
    c.sourceIn = r.optional<double>("sourceIn");
    c.sourceDuration = r.optional<double>("sourceDuration");
    c.finalCutInstance = r.optional<std::string>("finalCutInstance");
    c.timelineStart = r.optional<double>("timelineStart");
    c.lane = r.optional<int>("lane");
    c.group = r.optional<Uuid>("group");
    c.retime = r.optional<std::vector<std::vector<double>>>("retime");
    c.volume = r.optional<double>("volume");
    c.container = r.optional<ClipContainer>("container");
    c.cuts = r.optional<std::vector<ClipCut>>("cuts");
    return c;
}
