#pragma once
// Local contrast of the "Log Wheels" tool (not stored: taken from the primaries).

#include <array>

struct LocalContrastSettings {
    double shadows = 0.0;
    double highlights = 0.0;
    double midDetail = 0.0;
    // Whether the picture it works on is log-encoded.
    bool logEncoded = false;

    bool isNeutral() const { return shadows == 0 && highlights == 0 && midDetail == 0; }

    friend bool operator==(const LocalContrastSettings&, const LocalContrastSettings&) = default;

    // The strengths that the curve tables are given for.
    static constexpr std::array<double, 8> strengths{-100, -50, -25, 0, 25, 50, 75, 100};
    static constexpr int curveSamples = 65;
    using Curve = std::array<float, curveSamples>;
    using Table = std::array<Curve, strengths.size()>;

    // The change applied at luminance i/64 of the encoded picture, one curve per strength.
    static const Table& shadowTable();
    static const Table& highlightTable();
};
