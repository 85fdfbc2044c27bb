#pragma once
// Skin-exposure false colour: bands in stops around a skin target exposure.

#include <array>
#include <optional>
#include <utility>

#include "core/model/JsonCoding.hpp"
#include "core/model/Transfer.hpp"
#include "core/model/Vec3.hpp"

struct SkinFalseColorSettings {
    // Band numbers returned by zoneFor().
    enum Band { noBand = 0, under = 1, targetBand = 2, over = 3, clippedBand = 4, farUnderBand = 5 };

    // Stops of the far-under band below the under band.
    static constexpr double farUnderWidth = 2.0;
    // Skin tones by target exposure.
    static constexpr std::array<std::pair<const char*, double>, 4> presets{{
        {"Light", 1.0},
        {"Medium", 0.5},
        {"Dark", 0.0},
        {"Deep", -1.0},
    }};

    double target = 1.0;
    // Half-width in stops of the target band.
    double zone = 0.33;
    double band = 1.0;
    bool grayBackground = true;
    bool skinOnly = false;
    bool showUnder = true;
    bool showTarget = true;
    bool showOver = true;
    bool showClipped = true;
    std::optional<bool> showFarUnder;
    std::optional<bool> showLegend;
    std::optional<Transfer> transfer;

    bool farUnder() const { return showFarUnder.value_or(true); }
    void setFarUnder(bool shown) { showFarUnder = shown; }
    bool legend() const { return showLegend.value_or(true); }
    void setLegend(bool shown) { showLegend = shown; }

    // The band of a linear luminance: one of Band. (Named apart from the field `zone`.)
    int zoneFor(double luminance, bool clipped) const;
    static bool isSkin(const RGB& rgb);

    friend bool operator==(const SkinFalseColorSettings&, const SkinFalseColorSettings&) = default;
};

template<> struct json::Coding<SkinFalseColorSettings> {
    static Value encode(const SkinFalseColorSettings& settings);
    static SkinFalseColorSettings decode(const Value& value);
};
