#pragma once
// The update feed: an RSS document whose items each offer one signed archive.
//   <item><enclosure url="https://..." version="1.2.0" displayVersion="1.2" signature="base64"/></item>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/updater/UpdaterController.hpp"

namespace platform::updater {

struct AppcastItem {
    UpdateItem update;
    std::string signatureBase64; // empty when the item carries none
};

// None with an error for a document that is not XML or has no channel; items without a url or
// version are left out.
std::optional<std::vector<AppcastItem>> parseAppcast(std::string_view xml, std::string& error);

// Dotted numeric versions ("1.10.2"); none when a part is not a number.
std::optional<std::vector<unsigned long>> parseVersion(std::string_view text);

// The item with the highest version above the running one, if any.
std::optional<AppcastItem> newestAbove(const std::vector<AppcastItem>& items, std::string_view runningVersion);

} // namespace platform::updater
