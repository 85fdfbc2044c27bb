#pragma once
// The colour-space transform block's decisions: what a control change does to the transform, and
// which of the block's controls a transform enables or hides.

#include <QString>
#include <string>
#include <vector>

#include "core/model/ColorSpaceTransform.hpp"

namespace inspector {

enum class CstControl {
    gamma,
    gamut,
    workingSpace,
    outputGamut,
    outputTransfer,
    toneMapping,
    gamutMapping,
    forwardOOTF
};

// What the control shows when it sends its action.
struct CstChoice {
    std::string title;
    int index = -1;
    bool checked = false;
};

// The transform after the control's change. A title that names no transfer or gamut changes
// nothing; with `autoGamut`, a camera gamma also picks its native gamut (on the output only for
// curves that are neither a display encoding nor linear).
ColorSpaceTransform changedTransform(ColorSpaceTransform transform, CstControl control, const CstChoice& choice,
                                     bool autoGamut);

struct CstControlState {
    bool toneMappingEnabled = false;
    bool ootfOn = false;
    bool ootfEnabled = false;
    bool gamutMappingEnabled = false;
    // The "Advanced" caption and group apply to display outputs only.
    bool advancedHidden = true;
};
CstControlState cstControlState(const ColorSpaceTransform& transform);

// Names in the order a person sorts them: case aside, numbers by value ("C-Log 2" before "C-Log 10").
std::vector<QString> sortedNames(std::vector<QString> names);
std::vector<QString> transferTitles();
std::vector<QString> gamutTitles();

} // namespace inspector
