/*
 * Pins down which texts count as instance ids and where the files of the link lie. An id is
 * checked, folded to upper case and then used as a folder name, so both spellings of one id lead
 * to the same folder. The last test creates such a folder for real and looks at its permissions.
 */
#include <string>
#include <utility>

#include <sys/stat.h>

#include "core/link/LinkFolder.hpp"
#include "tests/core/link/LinkTestHome.hpp"

using namespace FinalCutLink;
using LinkFolderFiles = LinkTestHome;

TEST(LinkFolder, InstanceIdsAreUuidTextsInEitherCase)
{
    struct Case {
        std::string text;
        bool valid;
    };
    // An id has hyphens after 8, 12, 16 and 20 hex digits and nothing around it. The last text has
    // the right length of 36, but ends in a NUL byte instead of a digit.
    const Case cases[] = {
        {kUpperId, true},
        {kLowerId, true},
        {"0b6e3a1c-6F7D-4b5e-9A2F-3c4d5e6f7a8b", true},
        {std::string(kLowerId) + " ", false},
        {std::string(" ") + kLowerId, false},
        {std::string("{") + kLowerId + "}", false},
        {"0b6e3a1c6f7d4b5e9a2f3c4d5e6f7a8b", false},
        {"0b6e3a1c-6f7d-4b5e-9a2f-3c4d5e6f7a8g", false},
        {"0b6e3a1c-6f7d-4b5e-9a2f3-c4d5e6f7a8b", false},
        {"", false},
        {"..", false},
        {"../x", false},
        {"../0b6e3a1c-6f7d-4b5e-9a2f-3c4d5e6f", false},
        {"0b6e3a1c/6f7d-4b5e-9a2f-3c4d5e6f7a8b", false},
        {std::string("0b6e3a1c-6f7d-4b5e-9a2f-3c4d5e6f7a8") + '\0', false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isValid(c.text), c.valid) << '"' << c.text << '"';
        EXPECT_EQ(canonicalInstance(c.text).has_value(), c.valid) << '"' << c.text << '"';
    }
}

TEST_F(LinkFolderFiles, InstanceFoldersAreNamedByTheUpperCaseId)
{
    EXPECT_EQ(canonicalInstance(kLowerId), std::string(kUpperId));
    const Uuid lower = *instanceId(kLowerId);
    EXPECT_EQ(directory(lower), base() / kUpperId);
    EXPECT_EQ(gradeURL(lower), base() / kUpperId / "grade.json");
    EXPECT_EQ(timelineURL(lower), base() / kUpperId / "timeline.json");
    EXPECT_EQ(frameURL(lower), base() / kUpperId / "frame.mrf");
}

TEST_F(LinkFolderFiles, TheLinkFolderIsPrivateAndUnderTheDataHome)
{
    EXPECT_EQ(base(), m_home / ".local/share" / "Quorin Pro" / "Final Cut");
    const std::pair<std::filesystem::path, const char*> files[] = {
        {appRunningURL(), "app.pid"},
        {updateAvailableURL(), "update-available"},
        {pluginInfoURL(), "plugin.json"},
        {incomingTimelineURL(), "incoming.fcpxml"},
        {lastDroppedTimelineURL(), "last-dropped.fcpxml"},
    };
    for (const auto& [file, name] : files)
        EXPECT_EQ(file, base() / name);

    std::error_code error;
    // One call has to create the missing parents too, since the fresh home has none of them.
    ASSERT_TRUE(createDirectory(*instanceId(kUpperId), error)) << error.message();
    for (const auto& folder : {base().parent_path(), base(), base() / kUpperId}) {
        struct stat facts { };
        ASSERT_EQ(::stat(folder.c_str(), &facts), 0) << folder;
        // The mask drops the file type bits from st_mode and leaves the permissions: full access
        // for the owner, none for others, at each of the three levels.
        EXPECT_EQ(facts.st_mode & 0777, 0700u) << folder;
    }
}
