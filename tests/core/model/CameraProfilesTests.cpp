/*
 * Exercises the reader of camera curves and matrices kept in a property list, in XML and binary
 * form. Decoding checks structure and element types, while the lookups curve() and matrix() check
 * presence and length, so a CameraProfilesError can come from either stage. Some helpers assemble
 * XML from fragments; another writes a small binary list byte by byte to get keys that hold a NUL.
 * The shared profiles load once per process from the resource folder, so the test of a bad
 * resource needs a child process that sets its environment before the first access.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/model/CameraProfiles.hpp"
#include "core/model/TransferFunction.hpp"
#include "platform/paths/Paths.hpp"
#include "tests/support/TempDir.hpp"

namespace {

// The body is pasted in unchecked: a cut-off fragment such as "<dict><key>curves" yields a
// document that cannot be parsed, which the table of refusals relies on.
std::string plist(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">" +
        body + "</plist>\n";
}

// The extra "sources" dictionary holds a string where the other two hold number arrays; decoding
// has to pass over it.
std::string profiles(const std::string& curves, const std::string& matrices)
{
    return plist("<dict><key>curves</key><dict>" + curves + "</dict><key>matrices</key><dict>" + matrices +
                 "</dict><key>sources</key><dict><key>x</key><string>ignored</string></dict></dict>");
}

std::string numbers(const std::string& key, const std::vector<std::string>& values)
{
    std::string text = "<key>" + key + "</key><array>";
    for (const auto& v : values)
        text += v;
    return text + "</array>";
}

// Short and Eight are one item below the minimum of 2 samples and 9 numbers, and decoding still
// accepts them; length is judged when an entry is looked up.
const std::string kFixture =
    profiles(numbers("DJI D-Log M", {"<real>-0.5</real>", "<integer>0</integer>", "<real>2.5</real>"}) +
                 numbers("Short", {"<real>1</real>"}),
             numbers("ACEScg",
                     {"<real>1</real>", "<real>2</real>", "<real>3</real>", "<real>4</real>", "<real>5</real>",
                      "<real>6</real>", "<real>7</real>", "<real>8</real>", "<real>9</real>", "<real>10</real>",
                      "<real>11</real>", "<real>12</real>"}) +
                 numbers("Eight",
                         {"<real>1</real>", "<real>2</real>", "<real>3</real>", "<real>4</real>", "<real>5</real>",
                          "<real>6</real>", "<real>7</real>", "<real>8</real>"}));

TEST(CameraProfiles, ReadsCurvesAndMatricesFromXML)
{
    const CameraProfiles p = CameraProfiles::decode(kFixture);
    EXPECT_EQ(p.curves.at("DJI D-Log M"), (std::vector<double>{-0.5, 0.0, 2.5}));
    EXPECT_EQ(p.curve("DJI D-Log M"), (std::vector<double>{-0.5, 0.0, 2.5}));
    // Twelve numbers: the first nine make the matrix.
    EXPECT_EQ(p.matrix("ACEScg"), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(p.matrices.size(), 2u);
}

TEST(CameraProfiles, MissingOrShortEntriesSayWhich)
{
    const CameraProfiles p = CameraProfiles::decode(kFixture);
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] { p.curve("DJI D-Log 2"); }, "The camera profiles have no curve \"DJI D-Log 2\"."},
        {[&] { p.curve("Short"); }, "The camera profiles' curve \"Short\" has fewer than 2 samples."},
        {[&] { p.matrix("V-Gamut"); }, "The camera profiles have no matrix \"V-Gamut\"."},
        {[&] { p.matrix("Eight"); }, "The camera profiles' matrix \"Eight\" has fewer than 9 numbers."},
    };
    for (const auto& [lookUp, expected] : cases) {
        try {
            lookUp();
            ADD_FAILURE() << "no error for: " << expected;
        } catch (const CameraProfilesError& error) {
            EXPECT_EQ(error.what(), expected);
        }
    }
}

TEST(CameraProfiles, MalformedPropertyListsAreRefusedWithAReason)
{
    // The shipped file supplies real binary data. Its first half still has the header but has lost
    // the end, where a binary property list keeps its trailer.
    const std::string real = testing_support::readFile(platform::paths::resource(camera_profiles::kResourceName));
    ASSERT_GT(real.size(), 1000u);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "the file is empty"},
        {"not a plist at all", "the file is not a property list"},
        {plist("<dict><key>curves"), "the file is not a property list"},
        {real.substr(0, real.size() / 2), ""}, // a truncated binary file
        {"bplist00", ""},
        {plist("<array><real>1</real></array>"), "the root of the property list is not a dictionary"},
        {plist("<dict><key>matrices</key><dict/></dict>"), "the key \"curves\" is missing"},
        {plist("<dict><key>curves</key><dict/></dict>"), "the key \"matrices\" is missing"},
        {plist("<dict><key>curves</key><array/><key>matrices</key><dict/></dict>"),
         "the value of \"curves\" is not a dictionary"},
        {profiles("<key>A</key><string>1</string>", ""), "curves entry \"A\" is not an array"},
        {profiles(numbers("A", {"<real>1</real>", "<string>2</string>"}), ""),
         "curves entry \"A\" holds an element that is not a number"},
        {profiles("", numbers("M", {"<true/>"})), "matrices entry \"M\" holds an element that is not a number"},
        {profiles(numbers("A", {"<real>nan</real>", "<real>1</real>"}), ""), "not finite"},
    };
    for (const auto& [bytes, reason] : cases) {
        try {
            CameraProfiles::decode(bytes);
            ADD_FAILURE() << "read: " << bytes.substr(0, 80);
        } catch (const CameraProfilesError& error) {
            // A substring is enough, so a row may give just the telling part of the message, as
            // "not finite" does for the nan element.
            EXPECT_NE(std::string(error.what()).find(reason), std::string::npos) << error.what();
        }
    }
}

TEST(CameraProfiles, ReadNamesTheFile)
{
    const testing_support::TempDir dir;
    try {
        CameraProfiles::read(dir / "absent.plist");
        ADD_FAILURE() << "read a missing file";
    } catch (const CameraProfilesError& error) {
        EXPECT_EQ(std::string(error.what()), (dir / "absent.plist").string() + ": No such file or directory");
    }
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the next line reads it.
    std::ofstream(dir / "fixture.plist") << kFixture;
    EXPECT_EQ(CameraProfiles::read(dir / "fixture.plist"), CameraProfiles::decode(kFixture));
    EXPECT_THROW(CameraProfiles::read(dir.path()), CameraProfilesError); // a folder
}

// The shipped resource (binary) holds 4,097 samples per curve and nine numbers per matrix.
TEST(CameraProfiles, SharedResourceHasEveryEntryInItsShippedShape)
{
    const auto& shared = CameraProfiles::shared();
    ASSERT_TRUE(shared.has_value()) << CameraProfiles::loadError();
    EXPECT_TRUE(CameraProfiles::loadError().empty());
    EXPECT_EQ(*shared, CameraProfiles::read(platform::paths::resource(camera_profiles::kResourceName)));
    const std::vector<std::string> curves = {"DJI D-Log 2",
                                             "DJI D-Log M",
                                             "ACEScct",
                                             "Apple Log",
                                             "ARRI LogC3 (EI 800)",
                                             "ARRI LogC4",
                                             "Blackmagic Film Gen 5",
                                             "Canon C-Log",
                                             "Canon C-Log 2",
                                             "Canon C-Log 3",
                                             "DJI D-Log",
                                             "Fujifilm F-Log",
                                             "Fujifilm F-Log 2",
                                             "Leica L-Log",
                                             "Panasonic V-Log",
                                             "RED Log3G10",
                                             "Sony S-Log2"};
    for (const auto& name : curves)
        EXPECT_EQ(shared->curve(name).size(), 4097u) << name;
    const std::vector<std::string> matrices = {"ACES2065-1",
                                               "ACEScg",
                                               "ARRI Wide Gamut 3",
                                               "ARRI Wide Gamut 4",
                                               "Blackmagic Wide Gamut",
                                               "Cinema Gamut",
                                               "DJI D-Gamut",
                                               "F-Gamut C",
                                               "DCI-P3",
                                               "P3-D65",
                                               "REDWideGamutRGB",
                                               "S-Gamut",
                                               "S-Gamut3",
                                               "V-Gamut",
                                               "DJI D-Gamut 2",
                                               "DJI D-Log M Gamut"};
    // Looked up in the raw map, because matrix() cuts an entry to its first nine numbers and would
    // hide a longer one.
    for (const auto& name : matrices)
        EXPECT_EQ(shared->matrices.at(name).size(), 9u) << name;
}

// A binary property list written byte by byte: {"curves": {<key>: [1.0, 1.0]}, "matrices": {}}, or
// the same with the entry in "matrices". The key is UTF-16 when wide, else ASCII.
std::string binaryProfiles(const std::string& key, bool wide, bool inMatrices)
{
    std::string bytes = "bplist00";
    std::vector<size_t> offsets;
    // Objects are numbered by call order: the offset is noted before the bytes are appended, and
    // the references written below name positions in that order. Moving or inserting a call would
    // make them point at the wrong objects.
    const auto object = [&](const std::string& body) {
        offsets.push_back(bytes.size());
        bytes += body;
    };
    // The length shares a byte with the type marker and has four bits, of which the value 15
    // announces a separate length in this format, so texts must stay at 14 characters or fewer.
    const auto text = [](const std::string& ascii) { return char(0x50 | ascii.size()) + ascii; };
    // For UTF-16 the count is in code units, not bytes: "A\0B" counts as 3 and is followed by 6
    // bytes, the high byte of each unit first.
    std::string keyObject(1, char((wide ? 0x60 : 0x50) | key.size()));
    for (const char c : key)
        keyObject += wide ? std::string{'\0', c} : std::string{c};
    object(std::string{'\xD2', 1, 4, 2, 3});                       // 0: the root, keys 1 and 4, values 2 and 3
    object(text("curves"));                                        // 1
    // D0 is an empty dictionary and D1 one with a single pair, whose key is object 5 and value
    // object 6. inMatrices decides which of the two dictionaries gets the pair.
    object(inMatrices ? "\xD0" : "\xD1\x05\x06");                  // 2: curves
    object(inMatrices ? "\xD1\x05\x06" : "\xD0");                  // 3: matrices
    object(text("matrices"));                                      // 4
    object(keyObject);                                             // 5
    // Both elements refer to object 7, so one stored number gives [1.0, 1.0].
    object("\xA2\x07\x07");                                        // 6: an array of two numbers
    object(std::string("\x23\x3F\xF0", 3) + std::string(6, '\0')); // 7: 1.0
    const size_t table = bytes.size();
    // Offsets take one byte, so the table must start below 256. The longest case, a wide key of 12
    // characters, puts it at 70: 8 header bytes, then objects of 5, 7, 3, 1, 9, 25, 3 and 9 bytes.
    for (const size_t offset : offsets)
        bytes += char(offset);
    // Object count and table offset are 8-byte big-endian numbers, so setting the last byte of
    // each is enough for small values. The root index in bytes 16 to 23 stays 0 and selects the
    // first object.
    std::string trailer(32, '\0');
    trailer[6] = 1;                     // offset size
    trailer[7] = 1;                     // reference size
    trailer[15] = char(offsets.size()); // object count
    trailer[31] = char(table);          // offset table
    return bytes + trailer;
}

TEST(CameraProfiles, KeysHoldingNulAreRefusedWithTheReadersError)
{
    // libplist aborted when asked for such a key.
    for (const bool inMatrices : {false, true}) {
        for (const bool wide : {true, false}) {
            SCOPED_TRACE(std::string(inMatrices ? "matrices" : "curves") + (wide ? ", UTF-16" : ", ASCII"));
            // The same layout with a plain key must decode first, which ties the later refusal to
            // the NUL and not to a mistake in the hand-built bytes.
            const CameraProfiles sound = CameraProfiles::decode(binaryProfiles("AB", wide, inMatrices));
            EXPECT_EQ((inMatrices ? sound.matrices : sound.curves).at("AB"), (std::vector<double>{1.0, 1.0}));
            try {
                // The explicit length keeps the part after the NUL; built from the literal alone,
                // the key would be just "A".
                CameraProfiles::decode(binaryProfiles(std::string("A\0B", 3), wide, inMatrices));
                ADD_FAILURE() << "read a key holding U+0000";
            } catch (const CameraProfilesError& error) {
                EXPECT_STREQ(error.what(), "the property list holds a text with a NUL character");
            }
        }
    }
}

// The threadsafe style runs the test binary again from its start, whereas a plain fork would
// inherit profiles that an earlier test had already loaded.
TEST(CameraProfiles, AResourceWithANulKeyLeavesTheFormulaCurvesWorking)
{
    // In a fresh child process: the shared profiles load once per process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child sets QUORIN_RESOURCES before its first call of shared(), is refused the bad key,
    // and must still decode gamma 2.4, which takes 0.5 to about 0.1895. The key has 11 characters
    // plus the NUL, hence the length 12. The exit code carries both results back to the parent.
    EXPECT_EXIT(
        {
            const testing_support::TempDir dir;
            std::ofstream(dir / camera_profiles::kResourceName, std::ios::binary)
                << binaryProfiles(std::string("DJI D-Log M\0", 12), true, false);
            ::setenv("QUORIN_RESOURCES", dir.path().c_str(), 1);
            const bool refused =
                !CameraProfiles::shared() && CameraProfiles::loadError().find("NUL character") != std::string::npos;
            const double linear = TransferFunction(Transfer::gamma24).decode(0.5);
            std::fprintf(stderr, "refused %d, linear %.17g\n", int(refused), linear);
            std::exit(refused && std::abs(linear - std::pow(0.5, 2.4)) < 1e-12 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
