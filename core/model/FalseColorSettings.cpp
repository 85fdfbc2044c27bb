/*
 * Sorts readings into false colour zones and supplies the tables of names, colours and bounds
 * behind them. The zone list is built for callers that need all of it, while classification copies
 * only the bounds into a fixed array. Both draw on the same sources in the same order, so an index
 * means the same zone in each and the same bit of zonesOff. Scene bounds are computed from the
 * settings; the other two modes use constant tables.
 */
#include "core/model/FalseColorSettings.hpp"

#include <array>
#include <limits>

#include "core/model/JsonFields.hpp"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Width of zonesOff. Shifting a 64-bit value by 64 or more is undefined, so zone() compares the
// index with this before it shifts.
constexpr int kZoneBits = 64;

struct Palette {
    RGB red{1.0, 0.0, 0.0};
    RGB yellow{1.0, 1.0, 0.0};
    RGB pink{1.0, 0.55, 0.75};
    RGB green{0.0, 1.0, 0.0};
    RGB blue{0.0, 0.3, 1.0};
    RGB purple{0.55, 0.0, 0.75};
};

// Built on the first call, so other statics such as the ARRI table can use it whatever the order
// of initialisation.
const Palette& palette()
{
    static const Palette colours = [] { return Palette{}; }();
    return colours;
}

using Zone = FalseColorSettings::Zone;

struct Band {
    double low = 0.0;
    double high = 0.0;
    bool clip = false;
};
// Must be at least the length of the longest scheme, because the functions that fill the array
// write without checking. The extended scheme uses all ten entries.
constexpr size_t kMostZones = 10;
using Bounds = std::array<Band, kMostZones>;

struct FixedZone {
    const char* name;
    RGB color;
    double low;
    double high;
};

// Scene bounds in stops come from the settings.
size_t sceneBounds(const FalseColorSettings& s, Bounds& bounds)
{
    // This zone is matched by the clipped flag, not by its range. It comes first, so a clipped
    // pixel lands here before Highlights is tried.
    bounds[0] = {kInfinity, kInfinity, true};
    bounds[1] = {s.highlights, kInfinity, false};
    // Centre plus and minus the half-width: skin 1.0 with skinZone 0.2 gives 0.8 to 1.2 stops.
    // Where the settings make this range overlap 18% Gray, skin wins because it comes earlier.
    bounds[2] = {s.skin - s.skinZone, s.skin + s.skinZone, false};
    bounds[3] = {-s.midZone, s.midZone, false};
    bounds[4] = {s.black, s.shadows, false};
    bounds[5] = {-kInfinity, s.black, false};
    return 6;
}

std::vector<Zone> sceneZones(const FalseColorSettings& s)
{
    const Palette& c = palette();
    // Names, colours and bounds are joined by index alone, so a zone added or moved here needs the
    // same change in the colours and in sceneBounds().
    const std::array<const char*, 6> names{"Clipped", "Highlights", "Skin", "18% Gray", "Shadows", "Crushed"};
    const std::array<RGB, 6> colours{c.red, c.yellow, c.pink, c.green, c.blue, c.purple};
    Bounds bounds{};
    const size_t count = sceneBounds(s, bounds);
    std::vector<Zone> zones;
    for (size_t i = 0; i < count; ++i)
        zones.push_back({names[i], colours[i], bounds[i].low, bounds[i].high, bounds[i].clip});
    return zones;
}

// The two schemes of fixed signal levels; only the scene scheme has a clip zone.
const std::array<FixedZone, 6>& arriZones()
{
    // The ranges leave gaps: a reading of 0.45 lies above 18% Gray and below Skin, and gets no
    // zone.
    static const std::array<FixedZone, 6> zones = [] {
        const Palette& c = palette();
        return std::array<FixedZone, 6>{{
            {"White Clip", c.red, 0.99, kInfinity},
            {"Near Clip", c.yellow, 0.97, 0.99},
            {"Skin (+1)", c.pink, 0.52, 0.56},
            {"18% Gray", c.green, 0.38, 0.42},
            {"Near Black", c.blue, 0.025, 0.04},
            {"Black Clip", c.purple, -kInfinity, 0.025},
        }};
    }();
    return zones;
}

const std::array<FixedZone, 10>& extendedZones()
{
    // Neighbouring rows share a bound. The upper end is exclusive, so 0.93 belongs to Near Clip
    // and not to Bright.
    static const std::array<FixedZone, 10> zones{{
        {"Clipped", {1.0, 0.0, 0.0}, 1.0, kInfinity},
        {"Near Clip", {1.0, 0.5, 0.0}, 0.93, 1.0},
        {"Bright", {1.0, 1.0, 0.0}, 0.84, 0.93},
        {"Highlight", {0.92, 0.9, 0.55}, 0.77, 0.84},
        {"Skin", {1.0, 0.55, 0.55}, 0.54, 0.58},
        {"18% Gray", {0.35, 0.7, 0.3}, 0.43, 0.47},
        {"Shadow", {0.25, 0.6, 0.7}, 0.15, 0.24},
        {"Deep Shadow", {0.0, 0.45, 0.95}, 0.08, 0.15},
        {"Near Black", {0.0, 0.2, 0.65}, 0.02, 0.08},
        {"Black", {0.45, 0.0, 0.55}, -kInfinity, 0.02},
    }};
    return zones;
}

template<size_t N> std::vector<Zone> zoneList(const std::array<FixedZone, N>& table)
{
    std::vector<Zone> zones;
    // Rows with clip in their name are ordinary ranges too: they are chosen by the reading, and
    // the clipped flag has no effect on them.
    for (const FixedZone& z : table)
        zones.push_back({z.name, z.color, z.low, z.high, false});
    return zones;
}

template<size_t N> size_t fixedBounds(const std::array<FixedZone, N>& table, Bounds& bounds)
{
    for (size_t i = 0; i < N; ++i)
        bounds[i] = {table[i].low, table[i].high, false};
    return N;
}

} // namespace

const RGB& FalseColorSettings::red() { return palette().red; }
const RGB& FalseColorSettings::yellow() { return palette().yellow; }
const RGB& FalseColorSettings::pink() { return palette().pink; }
const RGB& FalseColorSettings::green() { return palette().green; }
const RGB& FalseColorSettings::blue() { return palette().blue; }
const RGB& FalseColorSettings::purple() { return palette().purple; }

std::vector<FalseColorSettings::Zone> FalseColorSettings::zones() const
{
    switch (mode) {
    case Mode::scene: return sceneZones(*this);
    case Mode::arri: return zoneList(arriZones());
    case Mode::extended: return zoneList(extendedZones());
    }
    return {};
}

// Returns the first visible zone that matches, so table order is priority. With the default scene
// settings an unclipped 1.1 fails zones 0 and 1 and returns 2, as 0.8 <= 1.1 < 1.2, while 2.0 fits
// none and returns nothing. A NaN reading fails each range test, so only the clip zone can take
// it.
std::optional<int> FalseColorSettings::zone(double reading, bool clipped) const
{
    // Classification runs per pixel: it walks the bounds of the table without building it.
    Bounds bounds{};
    size_t count = 0;
    switch (mode) {
    case Mode::scene: count = sceneBounds(*this, bounds); break;
    case Mode::arri: count = fixedBounds(arriZones(), bounds); break;
    case Mode::extended: count = fixedBounds(extendedZones(), bounds); break;
    }
    for (size_t i = 0; i < count; ++i) {
        // Hiding a zone does not reserve its pixels: the search goes on to later zones. With
        // zonesOff at 1 in the scene scheme, a clipped pixel is judged by its reading and may
        // become Highlights.
        if (int(i) < kZoneBits && (std::uint64_t(zonesOff) >> i) & 1u)
            continue;
        const Band& b = bounds[i];
        if (b.clip ? clipped : (b.low <= reading && reading < b.high))
            return int(i);
    }
    return std::nullopt;
}

FalseColorSettings::Mode json::Coding<FalseColorSettings::Mode>::decode(const Value& value)
{
    const int number = Coding<int>::decode(value);
    // Comparing with the known modes keeps a number such as 3 from being cast to a Mode that the
    // switches above have no case for.
    for (const FalseColorSettings::Mode mode : FalseColorSettings::allModes())
        if (int(mode) == number)
            return mode;
    throw DecodingError::corrupted("unknown false colour mode " + std::to_string(number));
}

namespace {

// The stored fields, in the order they are read.
constexpr auto kFalseColorSettingsFields = std::tuple{
    json::required("mode", &FalseColorSettings::mode),
    json::required("black", &FalseColorSettings::black),
    json::required("shadows", &FalseColorSettings::shadows),
    json::required("midZone", &FalseColorSettings::midZone),
    json::required("skin", &FalseColorSettings::skin),
    json::required("skinZone", &FalseColorSettings::skinZone),
    json::required("highlights", &FalseColorSettings::highlights),
    json::required("grayBackground", &FalseColorSettings::grayBackground),
    json::required("zonesOff", &FalseColorSettings::zonesOff),
    json::optional("transfer", &FalseColorSettings::transfer),
    json::optional("showLegend", &FalseColorSettings::showLegend),
};

} // namespace

json::Value json::Coding<FalseColorSettings>::encode(const FalseColorSettings& s)
{
    // Encoding and decoding share the table, so a new setting is stored only once it is listed
    // there.
    return encodeFields(s, kFalseColorSettingsFields);
}

FalseColorSettings json::Coding<FalseColorSettings>::decode(const Value& value)
{
    return decodeFields<FalseColorSettings>(value, kFalseColorSettingsFields);
}
