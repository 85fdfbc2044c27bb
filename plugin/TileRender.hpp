#pragma once
// The render of one output tile, shared by the three effects: the grade's spatial passes first,
// then one pass that applies the state to every output pixel (the filter's controls, the grade's
// cube, or the rest of its op list), on a command queue borrowed from the device cache; a linked
// effect's whole-frame tile also hands the ungraded frame to the application.

#include <span>

#include "platform/fxplug/FxImageTile.hpp"
#include "platform/fxplug/FxTileableEffect.hpp"

namespace TileRender {

// The domain of errors that the GPU work itself reports.
inline constexpr const char* kCommandBufferErrorDomain = "GPUCommandBufferErrorDomain";
inline constexpr int kCommandBufferFailed = 1;
inline constexpr int kResourcesUnavailable = 100000;
inline constexpr int kGradeUnreadable = 100022;

// True exactly when the GPU work completed. No free queue: false without an error.
bool renderDestinationImage(platform::fxplug::FxImageTile& destinationImage,
                            platform::fxplug::FxSourceImages sourceImages, std::span<const std::byte> pluginState,
                            const platform::fxplug::FxTime& renderTime, platform::fxplug::FxError* error);

} // namespace TileRender
