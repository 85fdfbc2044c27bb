/*
 * Checks for an update in one synchronous pass and tells the delegate the outcome. Both public
 * checks go through check, which calls findVerifiedUpdate: feed, newest item, signature text,
 * archive, verification, with the first failure ending the pass. fetchHttps stands before both
 * downloads, so the archive URL from the feed meets the same scheme test as the configured one.
 * makeUpdaterController tests the settings before it builds the object.
 */
#include "platform/updater/AppcastUpdater.hpp"

#include <utility>

#include "platform/defaults/Base64.hpp"
#include "platform/updater/Appcast.hpp"
#include "platform/updater/Ed25519Signature.hpp"

namespace platform::updater {

bool isHttpsUrl(const std::string& url)
{
    constexpr std::string_view scheme = "https://";
    return url.size() > scheme.size() && url.compare(0, scheme.size(), scheme) == 0;
}

// The delegate is held by reference and must outlive the updater.
AppcastUpdater::AppcastUpdater(UpdaterSettings settings, std::vector<std::uint8_t> publicKey,
                               UserDriverDelegate& delegate, Fetch fetch)
    : m_settings(std::move(settings)), m_publicKey(std::move(publicKey)), m_delegate(delegate),
      m_fetch(std::move(fetch))
{
}

void AppcastUpdater::checkForUpdates() { check(UpdateState{true}); }

void AppcastUpdater::checkOnSchedule() { check(UpdateState{false}); }

void AppcastUpdater::check(const UpdateState& state)
{
    // findVerifiedUpdate leaves the error alone when nothing is newer, so a message from the
    // previous check would otherwise remain.
    m_lastError.clear();
    const std::optional<UpdateItem> item = findVerifiedUpdate(m_lastError);
    if (!item) {
        m_delegate.standardUserDriverWillFinishUpdateSession();
        return;
    }
    // There is no window of our own: the delegate always decides who shows the update.
    const bool frameworkShows =
        !state.userInitiated && m_delegate.standardUserDriverShouldHandleShowingScheduledUpdate(*item, false);
    m_delegate.standardUserDriverWillHandleShowingUpdate(frameworkShows, *item, state);
}

std::optional<std::vector<std::uint8_t>> AppcastUpdater::fetchHttps(const std::string& url, std::string& error) const
{
    if (!isHttpsUrl(url)) {
        error = "refusing a download that is not https: " + url;
        return std::nullopt;
    }
    return m_fetch(url, error);
}

std::optional<UpdateItem> AppcastUpdater::findVerifiedUpdate(std::string& error) const
{
    const std::optional<std::vector<std::uint8_t>> feed = fetchHttps(m_settings.feedUrl, error);
    if (!feed)
        return std::nullopt;
    const std::optional<std::vector<AppcastItem>> items =
        parseAppcast(std::string_view(reinterpret_cast<const char*>(feed->data()), feed->size()), error);
    if (!items)
        return std::nullopt;
    // Only this item is considered; if its signature or download fails, no older update is tried.
    const std::optional<AppcastItem> newest = newestAbove(*items, m_settings.runningVersion);
    if (!newest)
        return std::nullopt;
    // Decoded before the download, so an item without a usable signature costs no archive fetch.
    const std::optional<std::vector<std::uint8_t>> signature = base64::decode(newest->signatureBase64);
    if (newest->signatureBase64.empty() || !signature) {
        error = "the update " + newest->update.displayVersion + " carries no valid signature";
        return std::nullopt;
    }
    const std::optional<std::vector<std::uint8_t>> archive = fetchHttps(newest->update.archiveUrl, error);
    if (!archive)
        return std::nullopt;
    if (!verifyEd25519(m_publicKey, *signature, *archive)) {
        error = "the signature of the update " + newest->update.displayVersion + " does not verify";
        return std::nullopt;
    }
    return newest->update;
}

std::unique_ptr<AppcastUpdater> makeUpdaterController(const UpdaterSettings& settings, UserDriverDelegate& delegate,
                                                      Fetch fetch)
{
    // A std::function without a target throws when called, so an empty fetch is refused up front.
    if (settings.feedUrl.empty() || !isHttpsUrl(settings.feedUrl) || !fetch)
        return nullptr;
    // verifyEd25519 returns false for any other key length, so no update could ever be offered
    // with such a key.
    std::optional<std::vector<std::uint8_t>> key = base64::decode(settings.publicKeyBase64);
    if (!key || key->size() != 32)
        return nullptr;
    return std::make_unique<AppcastUpdater>(settings, std::move(*key), delegate, std::move(fetch));
}

} // namespace platform::updater
