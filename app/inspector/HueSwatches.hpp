#pragma once
// The hue-curve colour swatches: one per primary and secondary, at its place on the curves' hue axis
// (pure red at 0).

#include <QColor>
#include <QPushButton>
#include <array>

struct HueSwatch {
    const char* name;
    double hue;
    double red;
    double green;
    double blue;

    QColor color() const;
};

inline constexpr std::array<HueSwatch, 6> hueSwatches{{
    {"Red", 0, 0.9, 0.1, 0.12},
    {"Yellow", 60, 0.95, 0.85, 0.1},
    {"Green", 120, 0.15, 0.75, 0.2},
    {"Cyan", 180, 0.35, 0.7, 0.95},
    {"Blue", 240, 0.1, 0.25, 0.95},
    {"Magenta", 300, 0.85, 0.15, 0.8},
}};

// A 13 x 13 borderless square in the swatch's colour, tagged with its row in the "tag" property;
// the caller connects its click.
QPushButton* hueSwatchButton(std::size_t row);
