/*
 * Checks the updater from feed to offer without a network. A fixture serves a feed and an archive
 * from a map, signs with a key made for the test, and records both the URLs fetched and the calls
 * the delegate receives. An update is offered only if it is newer, comes over https and carries a
 * signature of the archive that matches the public key given to the factory. The last tests cover
 * the factory's own conditions and the feed parser with its version ordering.
 */
#include <map>
#include <memory>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "platform/defaults/Base64.hpp"
#include "platform/updater/Appcast.hpp"
#include "platform/updater/AppcastUpdater.hpp"

namespace {

using platform::updater::AppcastUpdater;
using platform::updater::UpdateItem;
using platform::updater::UpdateState;
using Bytes = std::vector<std::uint8_t>;

// A fresh key pair per test, so no signature can pass by accident.
class SigningKey {
public:
    SigningKey()
    {
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
            EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), EVP_PKEY_CTX_free);
        // Key generation allocates into this raw pointer, and m_key then owns it and frees it.
        EVP_PKEY* key = nullptr;
        EVP_PKEY_keygen_init(context.get());
        EVP_PKEY_keygen(context.get(), &key);
        m_key.reset(key);
    }
    std::string publicBase64() const
    {
        // A raw Ed25519 public key is 32 bytes, and a signature, as in sign(), is 64.
        Bytes raw(32);
        std::size_t length = raw.size();
        EVP_PKEY_get_raw_public_key(m_key.get(), raw.data(), &length);
        return platform::base64::encode(raw);
    }
    std::string sign(const Bytes& message) const
    {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        // The digest type stays null because Ed25519 does its own hashing. It also has to sign the
        // whole message in one call, so there are no update steps.
        EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, m_key.get());
        Bytes signature(64);
        std::size_t length = signature.size();
        EVP_DigestSign(context.get(), signature.data(), &length, message.data(), message.size());
        return platform::base64::encode(signature);
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> m_key{nullptr, EVP_PKEY_free};
};

// Declines to let the framework show scheduled updates and keeps a copy of what it is told.
// frameworkShows starts as true, so finding it false proves that the callback ran and passed
// false.
struct RecordingDelegate : platform::updater::UserDriverDelegate {
    bool supportsGentleScheduledUpdateReminders() const override { return true; }
    bool standardUserDriverShouldHandleShowingScheduledUpdate(const UpdateItem&, bool) const override { return false; }
    void standardUserDriverWillHandleShowingUpdate(bool handle, const UpdateItem& item, const UpdateState&) override
    {
        shown.push_back(item);
        frameworkShows = handle;
    }
    void standardUserDriverWillFinishUpdateSession() override { ++finished; }

    std::vector<UpdateItem> shown;
    bool frameworkShows = true;
    int finished = 0;
};

const std::string kFeedUrl = "https://updates.example.test/feed.xml";
const Bytes kArchive = {'a', 'r', 'c', 'h', 'i', 'v', 'e', 0, 1, 2};

Bytes toBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::string feedWith(const std::string& enclosure)
{
    // The enclosure text goes in as it stands, so callers must supply well-formed attributes with
    // their quotes.
    return "<?xml version=\"1.0\"?><rss><channel><item><enclosure " + enclosure + "/></item></channel></rss>";
}

class UpdaterTest : public ::testing::Test {
protected:
    // Makes an updater for a program at version 1.5 that trusts this fixture's key. The fetcher
    // captures the fixture, so the updater must not outlive it. Calling this again replaces the
    // feed, which lets one test run several feeds in turn.
    std::unique_ptr<AppcastUpdater> makeUpdater(const std::string& feed)
    {
        served[kFeedUrl] = toBytes(feed);
        served["https://updates.example.test/2.0.zip"] = kArchive;
        return platform::updater::makeUpdaterController({kFeedUrl, key.publicBase64(), "1.5"}, delegate,
                                                        [this](const std::string& url, std::string& error) {
                                                            // Recorded before the lookup, so an attempt at an
                                                            // unknown URL shows up too.
                                                            fetched.push_back(url);
                                                            const auto found = served.find(url);
                                                            if (found == served.end()) {
                                                                error = "not found";
                                                                return std::optional<Bytes>();
                                                            }
                                                            return std::optional<Bytes>(found->second);
                                                        });
    }

    SigningKey key;
    RecordingDelegate delegate;
    std::map<std::string, Bytes> served;
    std::vector<std::string> fetched;
};

TEST_F(UpdaterTest, AGoodSignatureIsOfferedAndTheDelegateShowsIt)
{
    auto updater = makeUpdater(feedWith("url=\"https://updates.example.test/2.0.zip\" version=\"2.0.1\" "
                                        "displayVersion=\"2.0\" signature=\"" +
                                        key.sign(kArchive) + "\""));
    ASSERT_NE(updater, nullptr);
    // The scheduled path is used here because the delegate's refusal applies to scheduled updates.
    updater->checkOnSchedule();
    ASSERT_EQ(delegate.shown.size(), 1u);
    // The feed gives 2.0.1 as the version to compare and 2.0 as the one to display, so mixing them
    // up would fail here.
    EXPECT_EQ(delegate.shown[0].displayVersion, "2.0");
    EXPECT_FALSE(delegate.frameworkShows);
    // The session stays open while an update is on offer.
    EXPECT_EQ(delegate.finished, 0);
}

TEST_F(UpdaterTest, ABadOrMissingSignatureIsNeverOffered)
{
    SigningKey otherKey;
    Bytes tampered = kArchive;
    // Flips one bit, turning the last byte from 2 into 3. The signature is then well formed and
    // made with the right key, but for other bytes.
    tampered.back() ^= 1;
    const std::string url = "url=\"https://updates.example.test/2.0.zip\" version=\"2.0\" ";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"signed by another key", url + "signature=\"" + otherKey.sign(kArchive) + "\""},
        {"signature of other bytes", url + "signature=\"" + key.sign(tampered) + "\""},
        {"no signature", url},
        {"signature not base64", url + "signature=\"not*base64\""},
        {"signature too short", url + "signature=\"AAAA\""},
    };
    for (const auto& [name, enclosure] : cases) {
        SCOPED_TRACE(name);
        // The updaters share this one delegate, so it is cleared to make the counts below belong
        // to this case alone.
        delegate = RecordingDelegate();
        auto updater = makeUpdater(feedWith(enclosure));
        ASSERT_NE(updater, nullptr);
        updater->checkForUpdates();
        EXPECT_TRUE(delegate.shown.empty());
        // A refused update still has to end its session, exactly once, and leave an error to read.
        EXPECT_EQ(delegate.finished, 1);
        EXPECT_FALSE(updater->lastError().empty());
    }
}

TEST_F(UpdaterTest, AnArchiveOverPlainHttpIsNeverFetched)
{
    // The signature is a good one, so the scheme is the only reason to refuse.
    auto updater = makeUpdater(feedWith("url=\"http://updates.example.test/2.0.zip\" version=\"2.0\" signature=\"" +
                                        key.sign(kArchive) + "\""));
    updater->checkForUpdates();
    EXPECT_TRUE(delegate.shown.empty());
    // The feed is the only request made, so the archive was turned down before any download.
    EXPECT_EQ(fetched, std::vector<std::string>{kFeedUrl});
}

TEST_F(UpdaterTest, NothingNewerFinishesTheSessionWithoutAnError)
{
    // Version 1.5.0 equals the running 1.5, since a missing part counts as zero. Being up to date
    // ends the session like a failure does, but leaves no error.
    auto updater = makeUpdater(feedWith("url=\"https://updates.example.test/2.0.zip\" version=\"1.5.0\" signature=\"" +
                                        key.sign(kArchive) + "\""));
    updater->checkForUpdates();
    EXPECT_TRUE(delegate.shown.empty());
    EXPECT_EQ(delegate.finished, 1);
    EXPECT_TRUE(updater->lastError().empty());
}

TEST(UpdaterFactory, IsAbsentWithoutAFeedAnHttpsFeedOrAValidKey)
{
    RecordingDelegate delegate;
    // Finds nothing, which does not matter here: the factory decides from its settings alone.
    const auto fetch = [](const std::string&, std::string&) { return std::optional<Bytes>(); };
    // Any 32 bytes have the right length for a key, while the 31 used below are one short.
    const std::string key = platform::base64::encode(Bytes(32, 7));
    EXPECT_EQ(platform::updater::makeUpdaterController({"", key, "1.0"}, delegate, fetch), nullptr);
    EXPECT_EQ(platform::updater::makeUpdaterController({"http://x.test/feed", key, "1.0"}, delegate, fetch), nullptr);
    EXPECT_EQ(platform::updater::makeUpdaterController({kFeedUrl, "", "1.0"}, delegate, fetch), nullptr);
    EXPECT_EQ(platform::updater::makeUpdaterController({kFeedUrl, platform::base64::encode(Bytes(31, 7)), "1.0"},
                                                       delegate, fetch),
              nullptr);
    // The same key and fetcher succeed with an https feed, so each refusal above comes from the
    // one setting it changes.
    EXPECT_NE(platform::updater::makeUpdaterController({kFeedUrl, key, "1.0"}, delegate, fetch), nullptr);
}

// Versions compare part by part as numbers, so 1.10 beats 1.9.9 because 10 is more than 9,
// although as text it would sort lower. The item with version 2.x and the one without a URL are
// dropped, and the other two remain.
TEST(Appcast, PicksTheNewestNewerItemAndSkipsUnreadableOnes)
{
    std::string error;
    const auto items = platform::updater::parseAppcast("<rss><channel>"
                                                       "<item><enclosure url=\"https://a/1\" version=\"1.10\"/></item>"
                                                       "<item><enclosure url=\"https://a/2\" version=\"1.9.9\"/></item>"
                                                       "<item><enclosure url=\"https://a/3\" version=\"2.x\"/></item>"
                                                       "<item><enclosure version=\"3.0\"/></item>"
                                                       "</channel></rss>",
                                                       error);
    ASSERT_TRUE(items);
    EXPECT_EQ(items->size(), 2u);
    const auto newest = platform::updater::newestAbove(*items, "1.2");
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->update.archiveUrl, "https://a/1");
    // 1.10.0 equals 1.10, and an equal version is not newer.
    EXPECT_FALSE(platform::updater::newestAbove(*items, "1.10.0"));
    // A document cut short and one with another root element fail as a whole, unlike a single bad
    // item.
    EXPECT_FALSE(platform::updater::parseAppcast("<rss><channel>", error));
    EXPECT_FALSE(platform::updater::parseAppcast("<feed/>", error));
}

} // namespace
