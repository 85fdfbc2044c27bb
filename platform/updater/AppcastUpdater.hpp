#pragma once
// The updater of the released application: reads the update feed over https, downloads the newest
// newer archive and offers it only when its Ed25519 signature verifies with the built-in key.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/updater/UpdaterController.hpp"

namespace platform::updater {

// Fetches the bytes at an https URL; none with an error when that fails.
using Fetch = std::function<std::optional<std::vector<std::uint8_t>>(const std::string& url, std::string& error)>;

struct UpdaterSettings {
    std::string feedUrl;         // empty in builds without updates
    std::string publicKeyBase64; // the 32-byte Ed25519 key the archives are signed with
    std::string runningVersion;
};

bool isHttpsUrl(const std::string& url);

class AppcastUpdater : public UpdaterController {
public:
    AppcastUpdater(UpdaterSettings settings, std::vector<std::uint8_t> publicKey, UserDriverDelegate& delegate,
                   Fetch fetch);

    // A check the user asked for.
    void checkForUpdates() override;
    // A check of the schedule: the delegate decides who shows what is found.
    void checkOnSchedule();

    // The newest newer update whose archive verified; none with an error otherwise (an empty error
    // means there is simply nothing newer).
    std::optional<UpdateItem> findVerifiedUpdate(std::string& error) const;

    const std::string& lastError() const { return m_lastError; }

private:
    void check(const UpdateState& state);
    std::optional<std::vector<std::uint8_t>> fetchHttps(const std::string& url, std::string& error) const;

    UpdaterSettings m_settings;
    std::vector<std::uint8_t> m_publicKey;
    UserDriverDelegate& m_delegate;
    Fetch m_fetch;
    std::string m_lastError;
};

// None when no feed is configured, or the feed is not https or the key is not a valid base64
// Ed25519 key: such a build checks for no updates at all.
std::unique_ptr<AppcastUpdater> makeUpdaterController(const UpdaterSettings& settings, UserDriverDelegate& delegate,
                                                      Fetch fetch);

} // namespace platform::updater
