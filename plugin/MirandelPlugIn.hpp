#pragma once
// The stand-alone colour-space-transform filter, and the base of the linked effects: properties,
// parameters, the per-frame state, the tile geometry and the push button.

#include <string>

#include "platform/fxplug/FxTileableEffect.hpp"
#include "platform/fxplug/PROAPIAccessing.hpp"

class MirandelEditorPlugIn;

class MirandelPlugIn : public platform::fxplug::FxTileableEffect {
public:
    // Keeps the manager (not owned) and rewrites plugin.json in the link folder.
    explicit MirandelPlugIn(platform::fxplug::PROAPIAccessing* apiManager);

    bool properties(platform::fxplug::FxEffectProperties& properties, platform::fxplug::FxError* error) override;
    bool addParametersWithError(platform::fxplug::FxError* error) override;
    void performAction(std::string_view selector) override;

    bool pluginState(platform::fxplug::FxPluginState& state, const platform::fxplug::FxTime& renderTime,
                     platform::fxplug::FxQuality quality, platform::fxplug::FxError* error) override;
    bool destinationImageRect(platform::fxplug::FxRect& destinationRect, platform::fxplug::FxSourceImages sourceImages,
                              const platform::fxplug::FxImageTile& destinationImage,
                              std::span<const std::byte> pluginState, const platform::fxplug::FxTime& renderTime,
                              platform::fxplug::FxError* error) override;
    bool sourceTileRect(platform::fxplug::FxRect& sourceTileRect, unsigned sourceImageIndex,
                        platform::fxplug::FxSourceImages sourceImages,
                        const platform::fxplug::FxRect& destinationTileRect,
                        const platform::fxplug::FxImageTile& destinationImage, std::span<const std::byte> pluginState,
                        const platform::fxplug::FxTime& renderTime, platform::fxplug::FxError* error) override;
    bool renderDestinationImage(platform::fxplug::FxImageTile& destinationImage,
                                platform::fxplug::FxSourceImages sourceImages, std::span<const std::byte> pluginState,
                                const platform::fxplug::FxTime& renderTime, platform::fxplug::FxError* error) override;

    platform::fxplug::PROAPIAccessing* apiManager() const { return m_apiManager; }

protected:
    // The push button's action: the filter opens the application, or its own panel without one.
    virtual void openMirandelEditor();
    // The Clip and Timeline effects answer themselves; the state method takes their branch then.
    virtual MirandelEditorPlugIn* linkedEffect() { return nullptr; }

private:
    platform::fxplug::PROAPIAccessing* m_apiManager;
};
