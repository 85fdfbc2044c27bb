#pragma once

namespace platform::threads {

// The cores in the process's affinity mask (a process pinned to 4 of 16 cores gets 4), at least 1.
// Thread pools sized from the machine's core count would oversubscribe such a process.
unsigned usableCores();

} // namespace platform::threads
