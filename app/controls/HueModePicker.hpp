#pragma once
// The four hue-curve kinds as a column of buttons, "H/H", "H/S", "H/L" and "L/S"; the kinds that
// already hold an edit are titled brighter.

#include <array>
#include <set>

#include "app/controls/SegmentColumn.hpp"
#include "core/model/HueCurve.hpp"

class HueModePicker : public SegmentColumn {
public:
    static constexpr std::array<const char*, 4> titles{"H/H", "H/S", "H/L", "L/S"};

    explicit HueModePicker(QWidget* parent = nullptr);

    const std::set<HueCurveKind>& used() const { return m_used; }
    void setUsed(const std::set<HueCurveKind>& used);
    HueCurveKind kind() const;

protected:
    void restyle() override;

private:
    std::set<HueCurveKind> m_used;
};
