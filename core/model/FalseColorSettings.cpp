#include "model/FalseColorSettings.hpp"

#include <limits>

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr int kZoneBits = 64;

struct Palette {
    RGB red{1.0, 0.0, 0.0};
    RGB yellow{1.0, 1.0, 0.0};
    RGB pink{1.0, 0.55, 0.75};
    RGB green{0.0, 1.0, 0.0};
    RGB blue{0.0, 0.3, 1.0};
    RGB purple{0.55, 0.0, 0.75};
};

const Palette& palette()
{
    static const Palette colours = [] { return Palette{}; }();
    return colours;
}

using Zone = FalseColorSettings::Zone;

std::vector<Zone> sceneZones(const FalseColorSettings& s)
{
    const Palette& c = palette();
    return {
        {"Clipped", c.red, kInfinity, kInfinity, true},
        {"Highlights", c.yellow, s.highlights, kInfinity, false},
        {"Skin", c.pink, s.skin - s.skinZone, s.skin + s.skinZone, false},
        {"18% Gray", c.green, -s.midZone, s.midZone, false},
        {"Shadows", c.blue, s.black, s.shadows, false},
        {"Crushed", c.purple, -kInfinity, s.black, false},
    };
}

std::vector<Zone> arriZones()
{
    const Palette& c = palette();
    return {
        {"White Clip", c.red, 0.99, kInfinity, false},
        {"Near Clip", c.yellow, 0.97, 0.99, false},
        {"Skin (+1)", c.pink, 0.52, 0.56, false},
        {"18% Gray", c.green, 0.38, 0.42, false},
        {"Near Black", c.blue, 0.025, 0.04, false},
        {"Black Clip", c.purple, -kInfinity, 0.025, false},
    };
}

std::vector<Zone> extendedZones()
{
    return {
        {"Clipped", {1.0, 0.0, 0.0}, 1.0, kInfinity, false},
        {"Near Clip", {1.0, 0.5, 0.0}, 0.93, 1.0, false},
        {"Bright", {1.0, 1.0, 0.0}, 0.84, 0.93, false},
        {"Highlight", {0.92, 0.9, 0.55}, 0.77, 0.84, false},
        {"Skin", {1.0, 0.55, 0.55}, 0.54, 0.58, false},
        {"18% Gray", {0.35, 0.7, 0.3}, 0.43, 0.47, false},
        {"Shadow", {0.25, 0.6, 0.7}, 0.15, 0.24, false},
        {"Deep Shadow", {0.0, 0.45, 0.95}, 0.08, 0.15, false},
        {"Near Black", {0.0, 0.2, 0.65}, 0.02, 0.08, false},
        {"Black", {0.45, 0.0, 0.55}, -kInfinity, 0.02, false},
    };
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
    case Mode::scene:
        return sceneZones(*this);
    case Mode::arri:
        return arriZones();
    case Mode::extended:
        return extendedZones();
    }
    return {};
}

std::optional<int> FalseColorSettings::zone(double reading, bool clipped) const
{
    const std::vector<Zone> table = zones();
    for (size_t i = 0; i < table.size(); ++i) {
        if (int(i) < kZoneBits && (std::uint64_t(zonesOff) >> i) & 1u)
            continue;
        const Zone& z = table[i];
        if (z.clip ? clipped : (z.low <= reading && reading < z.high))
            return int(i);
    }
    return std::nullopt;
}

FalseColorSettings::Mode json::Coding<FalseColorSettings::Mode>::decode(const Value& value)
{
    const int number = Coding<int>::decode(value);
    for (const FalseColorSettings::Mode mode : FalseColorSettings::allModes())
        if (int(mode) == number)
            return mode;
    throw DecodingError::corrupted("unknown false colour mode " + std::to_string(number));
}

json::Value json::Coding<FalseColorSettings>::encode(const FalseColorSettings& s)
{
    return ObjectWriter()
        .required("mode", s.mode)
        .required("black", s.black)
        .required("shadows", s.shadows)
        .required("midZone", s.midZone)
        .required("skin", s.skin)
        .required("skinZone", s.skinZone)
        .required("highlights", s.highlights)
        .required("grayBackground", s.grayBackground)
        .required("zonesOff", s.zonesOff)
        .optional("transfer", s.transfer)
        .optional("showLegend", s.showLegend)
        .take();
}

FalseColorSettings json::Coding<FalseColorSettings>::decode(const Value& value)
{
    const ObjectReader reader(value);
    FalseColorSettings s;
    s.mode = reader.required<FalseColorSettings::Mode>("mode");
    s.black = reader.required<double>("black");
    s.shadows = reader.required<double>("shadows");
    s.midZone = reader.required<double>("midZone");
    s.skin = reader.required<double>("skin");
    s.skinZone = reader.required<double>("skinZone");
    s.highlights = reader.required<double>("highlights");
    s.grayBackground = reader.required<bool>("grayBackground");
    s.zonesOff = reader.required<std::int64_t>("zonesOff");
    s.transfer = reader.optional<Transfer>("transfer");
    s.showLegend = reader.optional<bool>("showLegend");
    return s;
}
