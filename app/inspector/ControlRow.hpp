#pragma once
// What every slider row of the inspector shares: its number field's value range, the setting it
// drives, and the handler's reading of a control's value.

#include <QObject>
#include <QString>
#include <optional>
#include <string>

class QWidget;
class ScrubField;
class ValueSlider;

namespace inspector {

struct ValueRange {
    double lower = 0;
    double upper = 1;
    // Raised to the lower bound, then lowered to the upper one.
    double clamp(double value) const;
};

// A Double of a settings value, read and written through plain functions so that computed
// settings (the noise blend) fit the same tables.
template<typename Settings> struct SettingKey {
    double (*get)(const Settings&);
    void (*set)(Settings&, double);
};

template<typename Settings, double Settings::*Member> constexpr SettingKey<Settings> member()
{
    return {[](const Settings& s) { return s.*Member; }, [](Settings& s, double v) { s.*Member = v; }};
}

// A Bool of a settings value, the same way.
template<typename Settings> struct OptionKey {
    bool (*get)(const Settings&);
    void (*set)(Settings&, bool);
};

template<typename Settings, bool Settings::*Member> constexpr OptionKey<Settings> option()
{
    return {[](const Settings& s) { return s.*Member; }, [](Settings& s, bool v) { s.*Member = v; }};
}

// A slider row: its label, the setting, the range, the field's drag step and decimals, the tip.
template<typename Settings> struct SliderSpec {
    const char* name;
    SettingKey<Settings> key;
    ValueRange range;
    double step;
    int decimals;
    const char* tip;
};

// A check-box row.
template<typename Settings> struct CheckSpec {
    const char* title;
    OptionKey<Settings> key;
    const char* tip;
};

// A run of consecutive rows of a section's row list; a titled run can be folded.
struct GroupSpec {
    std::optional<std::string> title;
    int begin = 0;
    int end = 0;
};

// A control's tag: the row (plus the section's base) that its handler reads.
void setTag(QObject* control, int tag);
// -1 for a control without one.
int tagOf(const QObject* control);

// The value a control sends: the slider's own value, or the field's text with "," read as ".".
// None for a text that is no number or a value that is not finite: the section re-syncs instead.
std::optional<double> typedValue(const QString& text);
std::optional<double> sliderValue(double value);

// The value the sender holds: a slider's value, or a field's typed number.
std::optional<double> senderValue(const QWidget* sender);
// A row's sync: the slider takes the value; the field takes the text unless the user is typing in it.
void showRow(ValueSlider* slider, ScrubField* field, double value, const QString& text);

// Fixed-point text as "%.Nf" gives it, with a leading "+" for values that are not negative when
// `sign` is set ("%+.Nf").
QString rowText(double value, int decimals, bool sign = false);

// The row field's tooltip.
QString fieldTip(const QString& name);

// The accessibility label of a pop-up: its tip before the first ":" (all of it without one).
QString tipLabel(const QString& tip);

} // namespace inspector
