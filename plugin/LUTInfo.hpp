#pragma once
// The descriptions of the last grade texts the effects rendered: compiling a grade is the costly
// step, and consecutive frames mostly carry the same text.

#include <memory>
#include <string_view>

#include "plugin/MirandelBridge.hpp"

namespace LUTInfoCache {
inline constexpr size_t kLimit = 8;
size_t size();
} // namespace LUTInfoCache

// The grade's description with its curve tables in "tableData" (mode 4) or its 65^3 samples (mode
// 2); nothing for an empty or unusable text. Failures are not cached.
std::shared_ptr<const MirandelBridge::LUTDescription> LUTInfo(std::string_view grade);
