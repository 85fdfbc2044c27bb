/*
 * Applies one control's change to a colour-space transform and works out from a transform which
 * controls are enabled, switched on or hidden. The transform is passed by value and the edited
 * copy returned, so no state is kept between calls. Title lists for the menus are built from the
 * stored names and then put in natural order.
 */
#include "app/inspector/CstControls.hpp"

#include <algorithm>

#include "app/inspector/NaturalOrder.hpp"

namespace inspector {

namespace {

// Titles come out in the order of allCases; sortedNames replaces that order for both menus built
// here.
template<class E> std::vector<QString> names()
{
    std::vector<QString> titles;
    for (E value : json::allCases<E>())
        titles.push_back(QString::fromUtf8(json::storedName(value)));
    return titles;
}

} // namespace

ColorSpaceTransform changedTransform(ColorSpaceTransform t, CstControl control, const CstChoice& choice, bool autoGamut)
{
    switch (control) {
    case CstControl::gamma:
        if (const auto transfer = transfer::fromName(choice.title)) {
            t.inputTransfer = *transfer;
            // A transfer without a native gamut leaves the input gamut as it was, even with
            // autoGamut on.
            if (autoGamut)
                if (const auto native = transfer::nativeGamut(*transfer))
                    t.inputGamut = *native;
        }
        break;
    case CstControl::gamut:
        if (const auto gamut = gamut::fromName(choice.title))
            t.inputGamut = *gamut;
        break;
    case CstControl::outputTransfer:
        if (const auto transfer = transfer::fromName(choice.title)) {
            t.outputTransfer = *transfer;
            // Display curves and linear keep the output gamut already chosen.
            if (autoGamut && !transfer::displayGamma(*transfer) && *transfer != Transfer::linear)
                if (const auto native = transfer::nativeGamut(*transfer))
                    t.outputGamut = *native;
        }
        break;
    case CstControl::outputGamut:
        if (const auto gamut = gamut::fromName(choice.title))
            t.outputGamut = *gamut;
        break;
    case CstControl::toneMapping: {
        // The index counts into allCases, so the sender's menu must list its items in that order.
        // An index of -1, the default in CstChoice, or one past the end changes nothing.
        const auto cases = json::allCases<ToneMapping>();
        if (choice.index >= 0 && choice.index < int(cases.size()))
            t.toneMapping = cases[std::size_t(choice.index)];
        break;
    }
    case CstControl::gamutMapping: {
        const auto cases = json::allCases<GamutMapping>();
        if (choice.index >= 0 && choice.index < int(cases.size())) {
            const GamutMapping mapping = cases[std::size_t(choice.index)];
            // The choice "none" is stored as an unset value, so the transform never receives an
            // explicit none from here.
            t.gamutMapping = mapping == GamutMapping::none ? std::nullopt : std::optional(mapping);
        }
        break;
    }
    // Unchecking stores unset instead of false; cstControlState reads unset as off.
    case CstControl::forwardOOTF: t.forwardOOTF = choice.checked ? std::optional(true) : std::nullopt; break;
    // This control leaves the transform untouched.
    case CstControl::workingSpace: break;
    }
    return t;
}

CstControlState cstControlState(const ColorSpaceTransform& t)
{
    const bool display = transfer::displayGamma(t.outputTransfer);
    CstControlState state;
    state.toneMappingEnabled = display;
    state.ootfOn = t.forwardOOTF.value_or(false);
    state.ootfEnabled = display;
    // All three conditions must hold: changing the tone mapping, the output gamut or the output
    // transfer alone can disable gamut mapping.
    state.gamutMappingEnabled = t.toneMapping == ToneMapping::davinci && t.outputGamut == Gamut::rec709 && display;
    state.advancedHidden = !display;
    return state;
}

std::vector<QString> sortedNames(std::vector<QString> list)
{
    // A stable sort keeps names that compare as equal in their incoming order.
    std::stable_sort(list.begin(), list.end(), [](const QString& a, const QString& b) { return naturalLess(a, b); });
    return list;
}

std::vector<QString> transferTitles() { return sortedNames(names<Transfer>()); }

std::vector<QString> gamutTitles() { return sortedNames(names<Gamut>()); }

} // namespace inspector
