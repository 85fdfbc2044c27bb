#pragma once
// The four curve channels as a column of buttons, "Y", "R", "G" and "B", each in its channel colour.

#include "app/controls/SegmentColumn.hpp"

class CurveChannelPicker : public SegmentColumn {
public:
    explicit CurveChannelPicker(QWidget* parent = nullptr);

protected:
    void restyle() override;
};
