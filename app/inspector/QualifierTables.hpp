#pragma once
// The HSL Mask page's tables: its numeric fields in three groups (hue, saturation, luminance), its
// five option toggles, the tags that name them, and what each range strip reads and writes.

#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "app/controls/QualifierRangeMaths.hpp"
#include "core/model/QualifierSettings.hpp"

namespace qualifier_tables {

struct QualifierField {
    QString name;
    QString tip;
    double lower = 0;
    double upper = 100;
    std::function<double(const QualifierSettings&)> get;
    std::function<void(QualifierSettings&, double)> set;
};

struct QualifierCheck {
    QString title;
    bool QualifierSettings::*key = nullptr;
    QString tip;
};

inline constexpr int kFieldTagBase = 500;
inline constexpr int kCheckTagBase = 600;
inline constexpr int kGroupCount = 3;
// The option toggles before the groups' use toggles: Highlight and Invert.
inline constexpr int kMatteChecks = 2;

// One group per range strip, in strip order.
const std::array<std::vector<QualifierField>, kGroupCount>& fieldSpecs();
// Highlight, Invert, Hue, Saturation, Luminance.
const std::array<QualifierCheck, 5>& checks();

int fieldTag(int group, int index);

struct FieldPlace {
    int group = 0;
    int index = 0;
    friend bool operator==(const FieldPlace&, const FieldPlace&) = default;
};
// The field a tag names; none for a tag that names no field.
std::optional<FieldPlace> fieldAt(int tag);
// A typed value: "," counts as the decimal mark; none for anything but a finite number.
std::optional<double> typedValue(const QString& text);
// The value stored into the field at `place`, clamped into the field's range.
void storeField(QualifierSettings& q, FieldPlace place, double value);

// The four numbers strip `strip` shows (the hue strip shows its soft value twice).
qualifier_range::Values stripValues(const QualifierSettings& q, int strip);
// A strip's drag: the hue strip sets centre, width and soft; the others all four of their members.
void storeStrip(QualifierSettings& q, int strip, const qualifier_range::Values& values);
// The strip's members back to those of a neutral qualifier; the rest stays.
void resetStrip(QualifierSettings& q, int strip);

} // namespace qualifier_tables
