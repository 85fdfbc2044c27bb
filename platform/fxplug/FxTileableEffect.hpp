#pragma once
// What an effect offers its host: its properties and parameters, a plug-in state per frame, and
// the render of output tiles from input tiles with that state. The host may ask for states and
// renders from several threads at once.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/fxplug/FxImageTile.hpp"
#include "platform/fxplug/FxTypes.hpp"

class QWidget;

namespace platform::fxplug {

class PROAPIAccessing;

// The effect's answers to the host's property question.
struct FxEffectProperties {
    int desiredProcessingColorInfo = 0;
    bool mayRemapTime = false;
    int pixelTransformSupport = 0;
    bool variesWhenParamsAreStatic = false;
    friend bool operator==(const FxEffectProperties&, const FxEffectProperties&) = default;
};

using FxPluginState = std::vector<std::byte>;
using FxSourceImages = std::span<const FxImageTile* const>;

// An effect that shows parameters in views of its own.
class FxCustomParameterViewHost_v2 {
public:
    virtual ~FxCustomParameterViewHost_v2() = default;
    // A new view for a custom parameter, owned by the caller; nullptr for ids it has no view for.
    virtual QWidget* createViewForParameterID(uint32_t parameterID) = 0;
};

class FxTileableEffect {
public:
    virtual ~FxTileableEffect() = default;

    virtual bool properties(FxEffectProperties& properties, FxError* error) = 0;
    // Called once per instance, inside which the creation interface is available.
    virtual bool addParametersWithError(FxError* error) = 0;
    // After the instance joined a document (and its stored parameter values are in place).
    virtual void pluginInstanceAddedToDocument() { }
    // A push button's action, by the selector it was created with.
    virtual void performAction(std::string_view selector) { (void)selector; }
    // The effect's view host, when it has custom parameter views.
    virtual FxCustomParameterViewHost_v2* customParameterViewHost() { return nullptr; }

    // Everything the render of the frame at renderTime needs, read from the parameters.
    virtual bool pluginState(FxPluginState& state, const FxTime& renderTime, FxQuality quality, FxError* error) = 0;
    // The output image's bounds for these inputs.
    virtual bool destinationImageRect(FxRect& destinationRect, FxSourceImages sourceImages,
                                      const FxImageTile& destinationImage, std::span<const std::byte> pluginState,
                                      const FxTime& renderTime, FxError* error) = 0;
    // The part of source image sourceImageIndex that the output tile needs.
    virtual bool sourceTileRect(FxRect& sourceTileRect, unsigned sourceImageIndex, FxSourceImages sourceImages,
                                const FxRect& destinationTileRect, const FxImageTile& destinationImage,
                                std::span<const std::byte> pluginState, const FxTime& renderTime, FxError* error) = 0;
    // Renders one output tile.
    virtual bool renderDestinationImage(FxImageTile& destinationImage, FxSourceImages sourceImages,
                                        std::span<const std::byte> pluginState, const FxTime& renderTime,
                                        FxError* error) = 0;
};

} // namespace platform::fxplug
