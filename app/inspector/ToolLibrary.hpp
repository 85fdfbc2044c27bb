#pragma once
// The inspector's tool library: the fifteen tools a user can open or drag onto a flow, in list
// order. The payload, not the title, decides what opening a tool adds.

#include <array>
#include <string>

namespace inspector {

struct ToolLibraryEntry {
    const char* title;
    // A symbol name; none for the log wheels, which draw their own icon.
    const char* symbol;
    std::string payload;
};

const std::array<ToolLibraryEntry, 15>& toolLibrary();

} // namespace inspector
