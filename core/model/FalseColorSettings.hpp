#pragma once
// General false colour: exposure zones in stops (scene) or signal levels (ARRI, extended).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/model/JsonCoding.hpp"
#include "core/model/Transfer.hpp"
#include "core/model/Vec3.hpp"

struct FalseColorSettings {
    // Stored as its number.
    enum class Mode { scene = 0, arri = 1, extended = 2 };
    static std::vector<Mode> allModes() { return {Mode::scene, Mode::arri, Mode::extended}; }

    struct Zone {
        std::string name;
        RGB color;
        double low = 0.0;
        double high = 0.0;
        // Takes clipped pixels only, whatever their reading.
        bool clip = false;

        friend bool operator==(const Zone&, const Zone&) = default;
    };

    static const RGB& red();
    static const RGB& yellow();
    static const RGB& pink();
    static const RGB& green();
    static const RGB& blue();
    static const RGB& purple();

    Mode mode = Mode::scene;
    double black = -6.0;
    double shadows = -3.0;
    double midZone = 0.2;
    double skin = 1.0;
    double skinZone = 0.2;
    double highlights = 2.5;
    bool grayBackground = true;
    // Bit i hides zone i of the current scheme.
    std::int64_t zonesOff = 0;
    std::optional<Transfer> transfer;
    std::optional<bool> showLegend;

    bool legend() const { return showLegend.value_or(true); }
    void setLegend(bool shown) { showLegend = shown; }

    // The table of the current mode; the index is the bit of zonesOff.
    std::vector<Zone> zones() const;
    // The index of the zone a reading falls in.
    std::optional<int> zone(double reading, bool clipped) const;

    friend bool operator==(const FalseColorSettings&, const FalseColorSettings&) = default;
};

template<> struct json::Coding<FalseColorSettings::Mode> {
    static Value encode(FalseColorSettings::Mode mode) { return int(mode); }
    static FalseColorSettings::Mode decode(const Value& value);
};

template<> struct json::Coding<FalseColorSettings> {
    static Value encode(const FalseColorSettings& settings);
    static FalseColorSettings decode(const Value& value);
};
