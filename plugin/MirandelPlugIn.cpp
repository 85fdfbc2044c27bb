/*
 * Answers the host's calls on the filter: it declares the parameters, reacts to the push button
 * and tells the host which pixels a tile needs before the tile is rendered. The state bytes built
 * by pluginState come back here as a plain span, and sourceTileRect reads the mode and the grade
 * from them instead of asking for parameters again. Rendering itself is handed to TileRender with
 * the same bytes. The button's work is queued on the main queue and not done inside the host's
 * call.
 */
#include "plugin/MirandelPlugIn.hpp"

#include <algorithm>
#include <chrono>

#include "core/link/LinkFolder.hpp"
#include "core/link/LinkURL.hpp"
#include "core/link/PluginInfo.hpp"
#include "plugin/EffectParameterIDs.hpp"
#include "plugin/EffectParameters.hpp"
#include "plugin/LinkOpener.hpp"
#include "plugin/MainQueue.hpp"
#include "plugin/MirandelBridge.hpp"
#include "plugin/MirandelOpenEditor.hpp"
#include "plugin/MirandelState.hpp"
#include "plugin/MirandelStateTail.hpp"
#include "plugin/ServiceEffects.hpp"
#include "plugin/ServiceLog.hpp"
#include "plugin/TileRender.hpp"

using namespace platform::fxplug;

namespace {

double secondsSince1970()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void writePluginJSON()
{
    const FxPrincipal& principal = ServiceEffects::principal();
    FinalCutLink::PluginInfo info;
    info.version = principal.bundleVersion ? principal.bundleVersion : "?";
    info.shortVersion = principal.shortVersion ? principal.shortVersion : "";
    info.loaded = secondsSince1970();
    FinalCutLink::writePluginInfo(info); // failures are of no concern to the host
}

} // namespace

MirandelPlugIn::MirandelPlugIn(PROAPIAccessing* apiManager) : m_apiManager(apiManager) { writePluginJSON(); }

bool MirandelPlugIn::properties(FxEffectProperties& properties, FxError*)
{
    properties = FxEffectProperties{2, false, 3, false};
    return true;
}

bool MirandelPlugIn::addParametersWithError(FxError* error)
{
    return EffectParameters::addFilterParameters(apiFor<FxParameterCreationAPI_v5>(m_apiManager), error);
}

void MirandelPlugIn::performAction(std::string_view selector)
{
    // Other selectors are ignored. The call is virtual, so a derived effect reaches its own action
    // through the same button.
    if (selector == EffectParameterIDs::kButtonSelector)
        openMirandelEditor();
}

void MirandelPlugIn::openMirandelEditor()
{
    // The lambda copies the manager pointer and does not capture this, so the queued work does not
    // touch the effect object. The manager must still exist when it runs.
    MainQueue::async([manager = m_apiManager] {
        const std::string url = FinalCutLink::linkURL(FinalCutLink::editorHost);
        if (!LinkOpener::open(url))
            MirandelOpenEditor(manager); // the built-in panel takes the application's place
    });
}

bool MirandelPlugIn::destinationImageRect(FxRect& destinationRect, FxSourceImages sourceImages, const FxImageTile&,
                                          std::span<const std::byte>, const FxTime&, FxError*)
{
    if (sourceImages.empty() || !sourceImages[0]) {
        ServiceLog::write("No inputImages list");
        return false;
    }
    destinationRect = sourceImages[0]->imagePixelBounds();
    return true;
}

bool MirandelPlugIn::sourceTileRect(FxRect& sourceTileRect, unsigned, FxSourceImages sourceImages,
                                    const FxRect& destinationTileRect, const FxImageTile&,
                                    std::span<const std::byte> pluginState, const FxTime&, FxError*)
{
    // The unchanged tile is the answer for a state that cannot be read, for modes other than the
    // GPU program and for grades without a margin.
    sourceTileRect = destinationTileRect;
    const auto uniforms = MirandelCatalog::MirandelReadUniforms(pluginState);
    if (!uniforms || uniforms->mode != MirandelCatalog::kMirandelModeGPUProgram)
        return true;
    const auto extras = MirandelCatalog::StateExtras(pluginState);
    // Without a first source the tile stands in for the image bounds, so the clamping below gives
    // the tile back.
    const FxRect bounds =
        !sourceImages.empty() && sourceImages[0] ? sourceImages[0]->imagePixelBounds() : destinationTileRect;
    const int margin =
        extras && !extras->grade.empty() ? MirandelBridge::spatialMargin(extras->grade, bounds.width()) : 0;
    if (margin <= 0)
        return true;
    const FxRect& d = destinationTileRect;
    // Grown by the margin on each side, but not past the image. With bounds from 0 to 1920, a
    // margin of 16 and a tile from 0 to 512, left stays 0 and right becomes 528.
    sourceTileRect = FxRect{std::max(bounds.left, d.left - margin), std::max(bounds.bottom, d.bottom - margin),
                            std::min(bounds.right, d.right + margin), std::min(bounds.top, d.top + margin)};
    return true;
}

bool MirandelPlugIn::renderDestinationImage(FxImageTile& destinationImage, FxSourceImages sourceImages,
                                            std::span<const std::byte> pluginState, const FxTime& renderTime,
                                            FxError* error)
{
    return TileRender::renderDestinationImage(destinationImage, sourceImages, pluginState, renderTime, error);
}
