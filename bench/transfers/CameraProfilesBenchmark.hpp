#pragma once
// The camera-profile load that every process touching a table transfer pays once.

namespace bench {

// Registers the whole load of the shipped resource beside its parts: the read into memory, the
// property-list parse, and the walk that indexes array items one by one (quadratic in libplist 2.2).
void registerCameraProfiles();

} // namespace bench
