/*
 * Turns a project's spine into a Timeline by walking it recursively and making a ClipRecord, timed
 * in seconds from the sequence's start, for each usable clip. visit places an element and calls
 * the handler for its kind; enter narrows m_context for the content of compound and synchronised
 * clips, and add trims records to it. Multicam angles are read into cameras at first use and later
 * uses add cuts, so assembleMulticams can make their records only after the whole spine is walked.
 * sortedResults then orders everything. The caller's WalkBudget goes on counting from project to
 * project.
 */
#include "app/timeline/FinalCutTimelineWalk.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/timeline/FcpxmlValues.hpp"

namespace FinalCutTimeline {

namespace {

// Clips that a container shows for this long or less are dropped.
constexpr double kMinVisible = 0.0005;

// The stretch of the timeline through which a container's content shows. An end at or before the
// start leaves nothing visible.
struct Window {
    double start = 0.0;
    double end = 0.0;
};

// What the containers around the current element hand down to the clips in it. depth also counts
// multicam angles. With capture set, add puts records untrimmed into m_captured, where cameras
// collects them.
struct Context {
    std::optional<Window> window;
    std::optional<int> lane;
    std::optional<ClipContainer> container;
    int depth = 0;
    bool capture = false;
};

// One clip of a multicam angle and the cuts that show it. Its timelineStart counts from the
// multicam's start until assembleMulticams replaces it with a place on the timeline.
struct Camera {
    ClipRecord clip;
    std::string angleID;
    std::vector<ClipCut> cuts;
};

// A multicam shared by its uses in the project. position is where the use that read it stands, and
// its cameras all sort there.
struct Multicam {
    std::string name;
    double position = 0.0;
    std::vector<Camera> cameras;
    // The cameras of each angle, so that a use looks only at the angle it shows.
    std::unordered_map<std::string, std::vector<size_t>> angles;
};

std::optional<double> positiveDuration(const pugi::xml_node& element)
{
    const auto duration = seconds(element, "duration");
    if (!duration || *duration <= 0.0)
        return std::nullopt;
    return duration;
}

std::string nameOr(const pugi::xml_node& element, const std::string& fallback)
{
    const auto name = attribute(element, "name");
    return name ? text(*name) : fallback;
}

ClipRecord newRecord()
{
    ClipRecord record;
    record.id = Uuid::random();
    return record;
}

// An absent value passes; only one that is present has to be finite.
bool finite(const std::optional<double>& value) { return !value || std::isfinite(*value); }

// Sums of huge but valid times can overflow; such a record could never be saved.
bool finite(const ClipRecord& clip)
{
    if (!std::isfinite(clip.seconds) || !finite(clip.sourceIn) || !finite(clip.sourceDuration) ||
        !finite(clip.timelineStart) || !finite(clip.volume))
        return false;
    if (clip.retime)
        for (const auto& point : *clip.retime)
            if (!std::all_of(point.begin(), point.end(), [](double v) { return std::isfinite(v); }))
                return false;
    return true;
}

// Holds the state of one walk. run is meant for a single call, since results, multicams and the
// skip count pile up in the members and sortedResults moves the records out.
class ProjectWalk {
public:
    ProjectWalk(const Resources& resources, WalkBudget& budget) : m_resources(resources), m_budget(budget) { }

    Timeline run(const pugi::xml_node& project, const pugi::xml_node& sequence, const pugi::xml_node& spine)
    {
        // Passing tcStart as the parent's start makes positions count from 0: with tcStart 3600, a
        // clip at offset 3610 lands at 10.
        visit(spine, 0.0, seconds(sequence, "tcStart").value_or(0.0));
        assembleMulticams();
        Timeline timeline;
        timeline.name = nameOr(project, "Final Cut Timeline");
        timeline.clips = sortedResults();
        timeline.skipped = m_skipped;
        return timeline;
    }

private:
    // Restores the context on every way out of a container.
    class ContextGuard {
    public:
        explicit ContextGuard(Context& context) : m_context(context), m_saved(context) { }
        ~ContextGuard() { m_context = std::move(m_saved); }
        ContextGuard(const ContextGuard&) = delete;
        ContextGuard& operator=(const ContextGuard&) = delete;

    private:
        Context& m_context;
        Context m_saved;
    };

    void skip() { ++m_skipped; }

    static DocumentError tooComplex() { return DocumentError("The FCPXML is too complex to import."); }

    // Every clip and cut made is counted before it is kept.
    void countClip()
    {
        if (++m_budget.clips > kMaxClips)
            throw tooComplex();
    }

    void visit(const pugi::xml_node& element, double parentPosition, double parentStart)
    {
        if (element.type() != pugi::node_element)
            return;
        if (++m_budget.visits > kMaxVisits)
            throw tooComplex();
        const auto start = seconds(element, "start");
        const auto offset = seconds(element, "offset");
        // offset is in the parent's time, so its distance from the parent's start is added to the
        // parent's position: a parent at 10 with start 3600 and a child at offset 3605 give 10 +
        // 3605 - 3600 = 15. Without an offset the child begins with its parent.
        const double position = parentPosition + offset.value_or(parentStart) - parentStart;
        const double childStart = start.value_or(parentStart);

        const std::string_view name = element.name();
        const bool clipLike = name == "asset-clip" || name == "clip" || name == "video" || name == "ref-clip" ||
            name == "mc-clip" || name == "sync-clip";
        // A disabled clip is dropped with everything attached to it and does not count as skipped.
        if (clipLike && attribute(element, "enabled") == std::optional<std::string_view>("0"))
            return;

        // The children are visited even when the asset itself was skipped, so clips connected to
        // missing media are still imported.
        if (name == "asset-clip") {
            assetClip(element, position, start);
            visitChildren(element, position, childStart);
        } else if (name == "clip") {
            clip(element, position, start);
        } else if (name == "video") {
            video(element, position, start);
        } else if (name == "ref-clip") {
            // enter has restored the context by now, so clips connected to the compound clip are
            // not trimmed by its window. When the compound clip is refused, its connected clips go
            // with it.
            if (compoundClip(element, position, start))
                visitChildren(element, position, childStart);
        } else if (name == "mc-clip") {
            if (multicamClip(element, position, start))
                visitChildren(element, position, childStart, "mc-source");
        } else if (name == "sync-clip") {
            syncClip(element, position, start);
        } else if (name == "spine" && !isElement(element.parent(), "sequence")) {
            // A secondary storyline's own time begins at 0, whatever its parent's start.
            visitChildren(element, position, start.value_or(0.0));
        } else if (name == "spine" || name == "gap" || name == "title" || name == "caption" || name == "transition" ||
                   name == "marker") {
            visitChildren(element, position, childStart);
        } else if (name == "audition") {
            // Counts as one skipped item; none of the alternatives inside is entered.
            skip();
        }
    }

    void visitChildren(const pugi::xml_node& element, double position, double start, const char* except = nullptr)
    {
        for (const pugi::xml_node child : element.children())
            if (!except || !isElement(child, except))
                visit(child, position, start);
    }

    void assetClip(const pugi::xml_node& element, double position, const std::optional<double>& start)
    {
        const Asset* asset = m_resources.asset(element);
        if (!asset) {
            skip();
            return;
        }
        // An asset without video is left out silently, not counted as skipped.
        if (!asset->hasVideo)
            return;
        const auto duration = positiveDuration(element);
        const auto map = timeMap(element);
        if (!asset->path || !duration || !map) {
            skip();
            return;
        }
        const double assetStart = asset->start;
        // File times count from the start of the media, so the asset's own start comes off: with
        // asset start 3600, local time 3605 reads the file at 5 seconds. Earlier times are held at
        // 0.
        addTimed(element, position, *asset, *duration, *map, start.value_or(asset->start),
                 [assetStart](double v) { return std::max(v - assetStart, 0.0); });
    }

    // A clip of an asset, retimed by its map, whose local time t shows file seconds file(t).
    void addTimed(const pugi::xml_node& element, double position, const Asset& asset, double duration,
                  const TimeMap& map, double local, const std::function<double(double)>& file)
    {
        ClipRecord record = newRecord();
        record.name = nameOr(element, asset.name);
        record.path = asset.path;
        record.sourceDuration = duration;
        record.retime = retimePoints(map, local, duration, file);
        // The retime points must be stored before fileSeconds is asked for clip time 0. Without
        // points, the local start is converted directly.
        record.sourceIn = record.retime ? record.fileSeconds(0.0) : file(local);
        record.seconds = *record.sourceIn;
        record.timelineStart = position;
        record.lane = lane(element);
        record.volume = volume(element);
        add(position, std::move(record), false);
    }

    void clip(const pugi::xml_node& element, double position, const std::optional<double>& start)
    {
        const auto map = timeMap(element);
        if (!map) {
            skip();
            return;
        }
        pugi::xml_node video;
        const Asset* asset = nullptr;
        // The first video child whose asset has video stands for the whole clip.
        for (const pugi::xml_node child : element.children("video")) {
            if (child.type() != pugi::node_element)
                continue;
            const Asset* candidate = m_resources.asset(child);
            if (candidate && candidate->hasVideo) {
                video = child;
                asset = candidate;
                break;
            }
        }
        if (!asset) {
            skip();
            return;
        }
        const auto duration = positiveDuration(element);
        if (!asset->path || !duration) {
            skip();
            return;
        }
        // The video sits at videoOffset in the clip's time and shows videoStart there. With offset
        // 2, video start 3605 and asset start 3600, clip time 4 reads the file at 3605 + (4 - 2) -
        // 3600 = 7 seconds.
        const double videoOffset = seconds(video, "offset").value_or(0.0);
        const double videoStart = seconds(video, "start").value_or(asset->start);
        const double assetStart = asset->start;
        addTimed(element, position, *asset, *duration, *map, start.value_or(0.0),
                 [=](double v) { return std::max(videoStart + (v - videoOffset) - assetStart, 0.0); });
    }

    void video(const pugi::xml_node& element, double position, const std::optional<double>& start)
    {
        const Asset* asset = m_resources.asset(element);
        if (!asset || !asset->hasVideo)
            return;
        const auto duration = positiveDuration(element);
        if (!asset->path || !duration || firstChild(element, "timeMap")) {
            skip();
            return;
        }
        // A still shows the same picture throughout, so its start gives no file time; the still
        // flag makes add keep this 0 when it trims the front.
        const double fileOffset = asset->still ? 0.0 : std::max(start.value_or(asset->start) - asset->start, 0.0);
        ClipRecord record = newRecord();
        record.name = nameOr(element, asset->name);
        record.path = asset->path;
        record.seconds = fileOffset;
        record.sourceIn = fileOffset;
        record.sourceDuration = duration;
        record.timelineStart = position;
        record.lane = lane(element);
        add(position, std::move(record), asset->still);
    }

    // Whether a container element may be entered here.
    bool enterable(const pugi::xml_node& element, const std::optional<double>& duration) const
    {
        // Content is placed without any retiming, so a container with a timeMap is refused. The
        // depth limit also ends containers that contain themselves.
        return duration && !firstChild(element, "timeMap") && m_context.depth < kMaxContainerDepth;
    }

    bool compoundClip(const pugi::xml_node& element, double position, const std::optional<double>& start)
    {
        const pugi::xml_node media = m_resources.mediaOf(element);
        const pugi::xml_node sequence = firstChild(media, "sequence");
        const pugi::xml_node spine = firstChild(sequence, "spine");
        const auto duration = positiveDuration(element);
        if (!spine || !enterable(element, duration)) {
            skip();
            return false;
        }
        const std::string name = nameOr(element, nameOr(media, "Compound Clip"));
        // With the clip at 10 and start 3602, content at offset 3602 lands at 10, and content at
        // 3600 lands at 8, where add trims what lies before the window. Without a start the
        // sequence shows from its tcStart.
        const double local = start ? *start : seconds(sequence, "tcStart").value_or(0.0);
        enter({spine}, position, *duration, local, lane(element),
              ClipContainer{ClipContainer::Kind::compound, name, std::nullopt});
        return true;
    }

    void syncClip(const pugi::xml_node& element, double position, const std::optional<double>& start)
    {
        const auto duration = positiveDuration(element);
        if (!enterable(element, duration)) {
            skip();
            return;
        }
        std::vector<pugi::xml_node> children;
        for (const pugi::xml_node child : element.children())
            if (child.type() == pugi::node_element)
                children.push_back(child);
        enter(children, position, *duration, start.value_or(0.0), lane(element), std::nullopt);
    }

    void enter(const std::vector<pugi::xml_node>& elements, double position, double duration, double local,
               const std::optional<int>& laneOfContainer, const std::optional<ClipContainer>& container)
    {
        const ContextGuard guard(m_context);
        Window window{position, position + duration};
        // Nested content shows only through both windows: 10 to 20 outside and 15 to 25 inside
        // leave 15 to 20.
        if (m_context.window)
            window = {std::max(position, m_context.window->start),
                      std::min(position + duration, m_context.window->end)};
        m_context.window = window;
        // The outer lane wins: a container in lane 2 inside one in lane 1 gives its clips lane 1.
        // Its own lane counts only when none comes from further out. The container label follows
        // the same rule.
        if (!(m_context.depth >= 1 && m_context.lane))
            m_context.lane = laneOfContainer;
        if (!m_context.container)
            m_context.container = container;
        ++m_context.depth;
        for (const pugi::xml_node& element : elements)
            visit(element, position, local);
    }

    void add(double position, ClipRecord&& record, bool still)
    {
        // Clips of an angle have no place on the timeline yet: cameras sets their container, and
        // multicamClip works out what each use shows of them.
        if (m_context.capture) {
            countClip();
            m_captured.push_back(std::move(record));
            return;
        }
        record.container = m_context.container;
        if (m_context.depth > 0 && m_context.lane)
            record.lane = m_context.lane;
        if (m_context.window && record.timelineStart && record.sourceDuration) {
            // A clip from 8 lasting 10 seconds in a window from 10 to 15 gives s = 10, e = 15 and
            // cut = 2, so the record starts at 10, lasts 5 and begins at fileSeconds(2).
            const double ts = *record.timelineStart;
            const double s = std::max(m_context.window->start, ts);
            const double e = std::min(m_context.window->end, ts + *record.sourceDuration);
            const double visible = e - s;
            if (!(visible > kMinVisible))
                return;
            if (ts < s) {
                const double cut = s - ts;
                // Read before the points move, because cut is measured in the old clip time.
                // Shifting the points then makes the new start clip time 0 again.
                const double file = record.fileSeconds(cut);
                if (record.retime)
                    for (auto& point : *record.retime)
                        if (!point.empty())
                            point[0] -= cut;
                if (!still) {
                    record.sourceIn = file;
                    record.seconds = file;
                }
            }
            record.timelineStart = s;
            record.sourceDuration = visible;
        }
        const double sortPosition = record.timelineStart.value_or(position);
        // Checked before counting and keeping; a NaN position would also break the ordering that
        // the sort relies on.
        if (!finite(record) || !std::isfinite(sortPosition)) {
            skip();
            return;
        }
        countClip();
        keep(sortPosition, std::move(record));
    }

    void keep(double sortPosition, ClipRecord&& record)
    {
        // Both lists grow together, since sortedResults pairs them by index.
        m_positions.push_back(sortPosition);
        m_results.push_back(std::move(record));
    }

    bool multicamClip(const pugi::xml_node& element, double position, const std::optional<double>& start)
    {
        const pugi::xml_node media = m_resources.mediaOf(element);
        const pugi::xml_node multicam = firstChild(media, "multicam");
        const auto duration = positiveDuration(element);
        if (!multicam || !enterable(element, duration)) {
            skip();
            return false;
        }
        const double tcStart = seconds(multicam, "tcStart").value_or(0.0);
        const std::string id(*attribute(element, "ref"));
        if (!m_multicams.count(id)) {
            Multicam entry;
            entry.name = nameOr(media, nameOr(element, "Multicam Clip"));
            entry.position = position;
            entry.cameras = cameras(multicam, tcStart);
            for (size_t i = 0; i < entry.cameras.size(); ++i)
                entry.angles[entry.cameras[i].angleID].push_back(i);
            // A multicam that uses itself inside an angle was entered while its angles were read.
            if (m_multicams.insert_or_assign(id, std::move(entry)).second)
                m_multicamOrder.push_back(id);
        }
        Multicam& entry = m_multicams.at(id);

        pugi::xml_node source;
        for (const pugi::xml_node child : element.children("mc-source")) {
            if (child.type() != pugi::node_element)
                continue;
            const std::string_view enable = attribute(child, "srcEnable").value_or("all");
            if (enable == "all" || enable == "video") {
                source = child;
                break;
            }
        }
        const std::optional<int> cutLane = m_context.depth >= 1 && m_context.lane ? m_context.lane : lane(element);
        // from and to bound the used part in multicam time, which counts from 0. A use at 20 with
        // start 3610, tcStart 3600 and duration 5 covers 10 to 15. A camera clip from 8 lasting 4
        // then gives s = 10 and e = 12: its cut starts at 20, lasts 2 and reads the file from
        // fileSeconds(2).
        const double from = start.value_or(tcStart) - tcStart;
        const double to = from + *duration;
        const auto angle = attribute(source, "angleID");

        // A use without a known angle adds no cuts, but returning true still lets its connected
        // clips be visited.
        const auto shown = source && angle ? entry.angles.find(std::string(*angle)) : entry.angles.end();
        if (shown == entry.angles.end())
            return true;
        // Every use looks at each clip of its angle: that work counts like visits.
        m_budget.visits += long(shown->second.size());
        if (m_budget.visits > kMaxVisits)
            throw tooComplex();
        for (const size_t index : shown->second) {
            Camera& camera = entry.cameras[index];
            if (!camera.clip.timelineStart || !camera.clip.sourceDuration)
                continue;
            const double t = *camera.clip.timelineStart;
            const double s = std::max(from, t);
            const double e = std::min(t + *camera.clip.sourceDuration, to);
            if (!(e - s > kMinVisible))
                continue;
            ClipCut cut{position + s - from, e - s, camera.clip.fileSeconds(s - t), cutLane};
            if (m_context.window) {
                const double s2 = std::max(m_context.window->start, cut.start);
                const double e2 = std::min(m_context.window->end, cut.start + cut.duration);
                if (!(e2 - s2 > kMinVisible))
                    continue;
                cut.file += s2 - cut.start;
                cut.start = s2;
                cut.duration = e2 - s2;
            }
            if (!std::isfinite(cut.start) || !std::isfinite(cut.duration) || !std::isfinite(cut.file)) {
                skip();
                continue;
            }
            countClip();
            camera.cuts.push_back(cut);
        }
        return true;
    }

    std::vector<Camera> cameras(const pugi::xml_node& multicam, double tcStart)
    {
        const ContextGuard guard(m_context);
        // Angles read inside another multicam's angle must not disturb the clips collected there.
        std::vector<ClipRecord> outerCaptured = std::move(m_captured);
        // An angle serves every use, so the window, lane and container of the first one must not
        // reach its clips. depth goes on counting, which stops a multicam that contains itself.
        m_context = Context{std::nullopt, std::nullopt, std::nullopt, m_context.depth + 1, true};
        std::vector<Camera> result;
        for (const pugi::xml_node angle : multicam.children("mc-angle")) {
            if (angle.type() != pugi::node_element)
                continue;
            m_captured.clear();
            // Position 0 at tcStart puts the clips in the multicam time that multicamClip compares
            // with.
            for (const pugi::xml_node child : angle.children())
                visit(child, 0.0, tcStart);
            const std::string angleID(attribute(angle, "angleID").value_or(""));
            const auto angleName = attribute(angle, "name");
            for (ClipRecord& record : m_captured) {
                // The name stays empty until assembleMulticams takes it from the entry.
                record.container = ClipContainer{ClipContainer::Kind::multicam, "",
                                                 angleName ? std::optional(text(*angleName)) : std::nullopt};
                result.push_back({std::move(record), angleID, {}});
            }
        }
        m_captured = std::move(outerCaptured);
        return result;
    }

    void assembleMulticams()
    {
        for (const std::string& id : m_multicamOrder) {
            Multicam& entry = m_multicams.at(id);
            for (Camera& camera : entry.cameras) {
                ClipRecord clip = std::move(camera.clip);
                if (clip.container)
                    clip.container->name = entry.name;
                // Cuts arrive in walk order, which need not be time order; the earliest one gives
                // the clip its start and lane. A camera that no use shows is kept too, at the
                // multicam's position.
                std::stable_sort(camera.cuts.begin(), camera.cuts.end(),
                                 [](const ClipCut& a, const ClipCut& b) { return a.start < b.start; });
                if (camera.cuts.empty()) {
                    clip.timelineStart = entry.position;
                    clip.lane = std::nullopt;
                } else {
                    clip.timelineStart = camera.cuts.front().start;
                    clip.lane = camera.cuts.front().lane;
                }
                clip.cuts = std::move(camera.cuts);
                clip.seconds = clip.sourceIn.value_or(0.0);
                if (!finite(clip) || !std::isfinite(entry.position)) {
                    skip();
                    continue;
                }
                // Sorted by the multicam's position and not by the first cut, which keeps its
                // cameras together in angle order. They were counted when captured, so not again
                // here.
                keep(entry.position, std::move(clip));
            }
        }
    }

    // Stable by position. The records are large and lie far apart: sort their positions beside
    // their indices, then move each record once.
    std::vector<ClipRecord> sortedResults()
    {
        std::vector<std::pair<double, size_t>> order(m_positions.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = {m_positions[i], i};
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<ClipRecord> sorted;
        sorted.reserve(order.size());
        for (const auto& [position, index] : order)
            sorted.push_back(std::move(m_results[index]));
        return sorted;
    }

    const Resources& m_resources;
    Context m_context;
    std::deque<ClipRecord> m_results; // never moved while growing
    std::vector<double> m_positions;  // where each result sorts
    std::vector<ClipRecord> m_captured;
    int m_skipped = 0;
    WalkBudget& m_budget;
    std::unordered_map<std::string, Multicam> m_multicams;
    std::vector<std::string> m_multicamOrder;
};

} // namespace

std::optional<Timeline> walkProject(const pugi::xml_node& project, const Resources& resources, WalkBudget& budget)
{
    const pugi::xml_node sequence = firstChild(project, "sequence");
    const pugi::xml_node spine = firstChild(sequence, "spine");
    // Without a sequence or spine there is no timeline; an empty spine still gives one, with no
    // clips.
    if (!spine)
        return std::nullopt;
    return ProjectWalk(resources, budget).run(project, sequence, spine);
}

} // namespace FinalCutTimeline
