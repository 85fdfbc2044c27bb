#pragma once
// The primaries of a "Log Wheels" tool: lift, gamma, gain and offset with a master channel,
// contrast around a pivot, three log wheels, saturation and a built-in temperature/tint.

#include <array>
#include <optional>
#include <variant>
#include <vector>

#include "core/model/ContrastShapes.hpp"
#include "core/model/JsonCoding.hpp"
#include "core/model/LocalContrastSettings.hpp"
#include "core/model/Mat3.hpp"

struct ResolvePrimaries {
    // [R, G, B, master]
    std::vector<double> lift{0, 0, 0, 0};
    std::vector<double> gamma{0, 0, 0, 0};
    std::vector<double> gain{1, 1, 1, 1};
    // [R, G, B]; 25 is neutral, one unit is offsetUnit.
    std::vector<double> offset{25, 25, 25};
    double contrast = 1.0;
    double pivot = 0.435;
    // 50 is neutral (factor saturation / 50).
    double saturation = 50.0;
    std::vector<double> shadow{0, 0, 0};
    std::vector<double> midtone{0, 0, 0};
    std::vector<double> highlight{0, 0, 0};
    double lowRange = 0.333;
    double highRange = 0.55;
    std::optional<double> temperature;
    std::optional<double> tint;
    std::optional<double> shadows;
    std::optional<double> highlights;
    std::optional<double> midDetail;

    static constexpr Vec3 lumaWeights{0.2126, 0.7152, 0.0722};
    static constexpr Vec3 saturationWeights{0.21, 0.7, 0.09};
    static constexpr double offsetUnit = 7.5 / 1023.0;

    struct TemperatureCorrection {
        double temperature;
        Vec3 factors;
    };
    static constexpr std::array<TemperatureCorrection, 10> temperatureCorrection{{
        {-4000, {0.999513, 1.000528, 0.999516}},
        {-3000, {0.999749, 1.000312, 0.999872}},
        {-2000, {0.999862, 1.000212, 1.000028}},
        {-1000, {0.999969, 1.000097, 1.000358}},
        {0, {1.0, 1.0, 1.0}},
        {500, {1.000205, 0.999909, 1.000464}},
        {1000, {1.000191, 0.99993, 1.000323}},
        {2000, {0.999875, 1.000257, 0.999391}},
        {3000, {0.999887, 1.000047, 1.002817}},
        {4000, {1.000809, 0.999168, 0.99452}},
    }};

    // The correction factors at a temperature within the table, linear between its rows.
    static Vec3 temperatureCorrectionAt(double temperature);

    // The bundled contrast shapes; absent without the resource.
    static const std::optional<ContrastShapes>& contrastShapes() { return ContrastShapes::bundled(); }

    // Equal to ResolvePrimaries() (a present temperature of 0 is not neutral).
    bool isNeutral() const;
    // List lengths 4, 4, 4, 3, 3, 3, 3 and every number finite.
    bool valid() const;
    // The local-contrast settings of these primaries (absent strengths are 0; log-encoded).
    LocalContrastSettings local() const;

    friend bool operator==(const ResolvePrimaries&, const ResolvePrimaries&) = default;

    // Prepared contrast around a pivot clamped to [0.001, 0.999].
    struct Contrast {
        struct Linear {
            double slope = 1.0;
        };
        // Normalised responses below and above the pivot, sampled at j/256.
        struct Table {
            std::array<double, ContrastShapes::samples> low{};
            std::array<double, ContrastShapes::samples> high{};
        };
        struct Step { };
        using Kind = std::variant<Linear, Table, Step>;

        Kind kind = Step{};
        double pivot = 0.5;

        // Nothing for a contrast within 1e-9 of 1. Uses the bundled shapes.
        static std::optional<Contrast> make(double contrast, double pivot);
        // The same with the given shapes (none: contrasts between 1 and 2 are linear).
        static std::optional<Contrast> make(double contrast, double pivot, const ContrastShapes* shapes);

        double apply(double x) const;
    };

    // Everything that depends only on the settings, worked out once.
    struct Prepared {
        Vec3 lift;
        Vec3 inverseGain;
        Vec3 power;
        Vec3 offset;
        double liftY = 0.0;
        double inverseGainY = 1.0;
        double powerY = 1.0;
        std::optional<Contrast> contrast;
        Vec3 shadow;
        Vec3 midtone;
        Vec3 highlight;
        double lowRange = 0.0;
        double highRange = 0.0;
        double saturation = 1.0;
        std::optional<Mat3> balance;

        // Throws std::invalid_argument when a list is too short to prepare (see valid()).
        explicit Prepared(const ResolvePrimaries& primaries);
        Prepared(const ResolvePrimaries& primaries, const ContrastShapes* shapes);

        RGB apply(const RGB& rgb) const;

    private:
        RGB (*m_apply)(const Prepared&, const RGB&) = nullptr;
    };

    // The balance built into the primaries; absent at exactly 0, 0.
    static std::optional<Mat3> whiteBalance(double temperature, double tint);

    static double liftTerm(double lift);
    static double gammaPower(double gamma);
    static double signedPow(double x, double power);
    static double ramp(double x);
};

template<> struct json::Coding<ResolvePrimaries> {
    static Value encode(const ResolvePrimaries& p);
    static ResolvePrimaries decode(const Value& value);
};
