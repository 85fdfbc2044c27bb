#pragma once
// The HSL qualifier: a key in [0, 1] for each colour from hue, saturation and luminance windows.

#include <array>
#include <optional>
#include <vector>

#include "core/model/JsonCoding.hpp"
#include "core/model/MatteFinesse.hpp"
#include "core/model/SoftEdge.hpp"
#include "core/model/Vec3.hpp"

struct QualifierSettings {
    static constexpr double startHueSoft = 5.0;
    static constexpr double startLumSoft = 2.5;
    // The chroma that one saturation unit stands for.
    static constexpr double satUnit = 0.024307;
    // Soft widths at or below this make hard, inclusive edges.
    static constexpr double hardEdge = softEdge::hardEdgeWidth;
    static constexpr int currentUnits = 2;

    struct Measure {
        double hue = 0.0;
        double saturation = 0.0;
        double luminance = 0.0;
    };

    bool useHue = true;
    bool useSaturation = true;
    bool useLuminance = true;
    double hueCenter = 50.0;
    double hueWidth = 100.0;
    double hueSoft = startHueSoft;
    double satLow = 0.0;
    double satHigh = 100.0;
    double satSoft = 0.0;
    double lumLow = 0.0;
    double lumHigh = 100.0;
    double lumSoft = startLumSoft;
    std::optional<double> satHighSoft;
    std::optional<double> lumHighSoft = startLumSoft;
    bool invert = false;
    bool highlight = false;
    std::optional<int> units = currentUnits;
    std::optional<MatteFinesse> finesse;

    double satHighSoftValue() const { return satHighSoft.value_or(satSoft); }
    double lumHighSoftValue() const { return lumHighSoft.value_or(lumSoft); }
    void setSatHighSoftValue(double value) { satHighSoft = value; }
    void setLumHighSoftValue(double value) { lumHighSoft = value; }

    // The key of one colour, in [0, 1].
    double matte(const RGB& rgb) const;
    static Measure measure(const RGB& rgb);
    // The window factor: a lower and an upper edge, each soft edge centred on its bound.
    static double range(double value, double low, double high, double lowSoft, double highSoft);
    static double smooth(double t);
    // Ranges derived from eyedropper colours; adding widens the current ranges.
    QualifierSettings picked(const std::vector<RGB>& colours, bool adding = false) const;
    std::array<double, 12> shaderParameters() const;

    friend bool operator==(const QualifierSettings&, const QualifierSettings&) = default;
};

template<> struct json::Coding<QualifierSettings> {
    static Value encode(const QualifierSettings& settings);
    static QualifierSettings decode(const Value& value);
};
